/*
 * Sorts mesh renderers into horizontal bands by the height of their world bounds, and bands into
 * groups, so that culling can reject or accept many at once. Observers on the transforms queue
 * whatever moved; Refresh turns that queue into dirty renderers, files them again and rebuilds the
 * bounds that have gone loose. Visit then walks groups, bands and members against a frustum and
 * collects those in view. Moves and additions show up in Visit only after a Refresh. Lists are
 * unordered and remove by swapping in the last element, so the index stored in each element must
 * be kept in step.
 */
#include "engine/render/RenderIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

namespace {
// The observer slot on each transform that this code reads and writes; WatchOf's cast relies on it
// holding nothing but Watch objects.
constexpr auto kSlot = Transform::ObserverSlot::Render;
// Far-flung objects share the outermost bands rather than growing the band list without end.
constexpr int kMaxBand = 1 << 14;
// Lies outside the range BandOf returns, so it cannot be mistaken for a real band.
constexpr int kUnfiled = std::numeric_limits<int>::min();

// Rounds towards minus infinity where C++ division rounds towards zero, so bands below zero group
// evenly: -1 and -8 over 8 both give -1, and -9 gives -2. `b` must be positive.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace

// Watches one transform for the renderers below it: those on it (`direct`) and
// the number registered further down (`below`), so a change anywhere up a
// renderer's chain reaches it without polling.
struct RenderIndex::Watch final : Transform::ChangeObserver {
    RenderIndex* index = nullptr;
    Transform* transform = nullptr;
    Transform* parent = nullptr;  // as last seen, to notice reparenting
    std::vector<MeshRenderer*> direct;
    // Counts renderers on descendants, not on this transform; a watch is released once this is 0
    // and `direct` is empty.
    int below = 0;
    int slot = -1;         // in watches_
    int pendingSlot = -1;  // in changed_ while its renderers are still to be marked
    void OnTransformChanged(Transform&) override { index->OnWatchChanged(*this); }
};

RenderIndex::RenderIndex() = default;

RenderIndex::~RenderIndex() {
    // The transforms would otherwise keep pointers to freed watches. They must still exist at this
    // point.
    for (auto& w : watches_) w->transform->SetChangeObserver(nullptr, kSlot);
    for (Band& b : bands_)
        for (Member& m : b.members) m.renderer->placement = {};
    for (MeshRenderer* r : dirty_) r->placement = {};
}

int RenderIndex::BandOf(float y) {
    // Written as a negated test so that NaN takes this path too, landing in band 0. Huge heights
    // are caught here because converting an out-of-range float to int is undefined.
    if (!(std::abs(y) < kBandHeight * kMaxBand)) return std::isnan(y) ? 0 : (y < 0 ? -kMaxBand : kMaxBand);
    return static_cast<int>(std::floor(y / kBandHeight));
}

bool RenderIndex::WasVisible(const MeshRenderer& r) const {
    const MeshRenderer::Placement& p = r.placement;
    // Before the first Visit there is no frame to compare a stamp with.
    if (p.index != this || p.band == kUnfiled || frame_ == 0) return false;
    return bands_[static_cast<size_t>(p.band - base_)].members[static_cast<size_t>(p.slot)].visibleFrame == frame_;
}

// ---------------------------------------------------------------------------
// Watching transforms.

RenderIndex::Watch* RenderIndex::WatchOf(Transform& t, bool create) {
    if (auto* w = static_cast<Watch*>(t.changeObserver(kSlot))) {
        if (w->index == this) return w;
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::Error("RenderIndex: transform of '" + t.gameObject().name() +
                       "' is watched by another renderer index; it will not follow its moves");
        }
        return nullptr;
    }
    // Null means that no watch exists; callers that only look things up or count down rely on not
    // creating one.
    if (!create) return nullptr;
    // Towers come and go whole: watches are kept for the next ones rather than freed.
    std::unique_ptr<Watch> w;
    if (spare_.empty()) {
        w = std::make_unique<Watch>();
    } else {
        w = std::move(spare_.back());
        spare_.pop_back();
    }
    w->index = this;
    w->transform = &t;
    // Remembered because a change notice does not say what changed; OnWatchChanged compares it
    // with the current parent.
    w->parent = t.parent();
    w->slot = static_cast<int>(watches_.size());
    // The raw pointer stays valid while the unique_ptr moves between lists, as the Watch itself
    // does not move.
    t.SetChangeObserver(w.get(), kSlot);
    watches_.push_back(std::move(w));
    return watches_.back().get();
}

// Takes the watch off its transform and out of both lists, then keeps it in spare_. Does nothing
// while a renderer on or below the transform still needs it.
void RenderIndex::ReleaseIfUnused(Watch* w) {
    if (!w || !w->direct.empty() || w->below > 0) return;
    w->transform->SetChangeObserver(nullptr, kSlot);
    // The last queued watch fills the gap. If that is this very watch, it is given its own slot
    // again, and the reset further down clears it.
    if (int c = w->pendingSlot; c >= 0) {
        changed_[static_cast<size_t>(c)] = changed_.back();
        changed_[static_cast<size_t>(c)]->pendingSlot = c;
        changed_.pop_back();
    }
    int slot = w->slot;
    std::unique_ptr<Watch> freed = std::move(watches_[static_cast<size_t>(slot)]);
    // When the freed watch was the last one, its entry is already null after the move and must not
    // be dereferenced.
    if (static_cast<size_t>(slot) + 1 != watches_.size()) {
        watches_[static_cast<size_t>(slot)] = std::move(watches_.back());
        watches_[static_cast<size_t>(slot)]->slot = slot;
    }
    watches_.pop_back();
    freed->below = 0;
    freed->pendingSlot = -1;
    spare_.push_back(std::move(freed));
}

// Registers the renderer on its own transform and counts it on each ancestor. For a block under a
// tower under a root, the block gets one `direct` entry while tower and root each get `below` + 1.
void RenderIndex::WatchRenderer(MeshRenderer& r) {
    Transform& t = r.transform();
    Watch* w = WatchOf(t, true);
    if (!w) return;
    w->direct.push_back(&r);
    for (Transform* a = t.parent(); a; a = a->parent())
        if (Watch* aw = WatchOf(*a, true)) ++aw->below;
}

void RenderIndex::UnwatchRenderer(MeshRenderer& r) {
    Transform& t = r.transform();
    Watch* w = WatchOf(t, false);
    if (!w) return;
    auto it = std::find(w->direct.begin(), w->direct.end(), &r);
    // A renderer that was not registered must leave the ancestors' counts alone.
    if (it == w->direct.end()) return;
    *it = w->direct.back();
    w->direct.pop_back();
    for (Transform* a = t.parent(); a;) {
        Transform* next = a->parent();
        if (Watch* aw = WatchOf(*a, false)) {
            --aw->below;
            ReleaseIfUnused(aw);
        }
        a = next;
    }
    ReleaseIfUnused(w);
}

// Called when a watched transform changes. It fixes the ancestors' counts at once if the parent
// differs, but only queues the renderers, which MarkChangedBranches marks later.
void RenderIndex::OnWatchChanged(Watch& w) {
    Transform* t = w.transform;
    if (t->parent() != w.parent) {
        // Move this subtree's registrations from the old ancestors to the new ones.
        const int k = static_cast<int>(w.direct.size()) + w.below;
        // With 2 direct renderers and 3 below, each old ancestor loses 5 and each new one gains 5.
        // An ancestor on both chains may be released here and watched anew in the next loop;
        // losing its queued entry does no harm, since the renderers it stood for are all in this
        // branch, which is queued below.
        for (Transform* a = w.parent; a;) {
            Transform* next = a->parent();
            if (Watch* aw = WatchOf(*a, false)) {
                aw->below -= k;
                ReleaseIfUnused(aw);
            }
            a = next;
        }
        for (Transform* a = t->parent(); a; a = a->parent())
            if (Watch* aw = WatchOf(*a, true)) aw->below += k;
        w.parent = t->parent();
    }
    // A transform touched many times in a frame (an animated part, a jump) costs one
    // walk of its branch, when the frame is prepared.
    if (w.pendingSlot < 0) {
        w.pendingSlot = static_cast<int>(changed_.size());
        changed_.push_back(&w);
    }
}

// Marks the renderers on and below each queued transform. Overlapping branches are harmless,
// because MarkDirty ignores a renderer already queued.
void RenderIndex::MarkChangedBranches() {
    for (Watch* w : changed_) {
        // Cleared so that the next move can queue this watch again.
        w->pendingSlot = -1;
        for (MeshRenderer* r : w->direct) MarkDirty(*r);
        if (w->below == 0) continue;
        // Only watched branches hold renderers: descend into those alone.
        stack_.assign(w->transform->children().begin(), w->transform->children().end());
        while (!stack_.empty()) {
            Transform* d = stack_.back();
            stack_.pop_back();
            Watch* dw = WatchOf(*d, false);
            // Each ancestor of a registered renderer has a watch, so a child without one has
            // nothing to find beneath it.
            if (!dw) continue;
            for (MeshRenderer* r : dw->direct) MarkDirty(*r);
            if (dw->below > 0) stack_.insert(stack_.end(), d->children().begin(), d->children().end());
        }
    }
    changed_.clear();
}

// ---------------------------------------------------------------------------
// Renderers.

void RenderIndex::Add(MeshRenderer& r) {
    // Adding twice would count the renderer twice on its ancestors. A new renderer is only queued
    // here; Refresh files it.
    if (r.placement.index == this) return;
    r.placement = {};
    r.placement.index = this;
    r.placement.band = kUnfiled;
    ++added_;
    WatchRenderer(r);
    MarkDirty(r);
}

void RenderIndex::Remove(MeshRenderer& r) {
    if (r.placement.index != this) return;
    UnwatchRenderer(r);
    if (int d = r.placement.dirtySlot; d >= 0) {
        // The last entry takes the freed place and learns its new slot, so removal needs no
        // search.
        dirty_[static_cast<size_t>(d)] = dirty_.back();
        dirty_[static_cast<size_t>(d)]->placement.dirtySlot = d;
        dirty_.pop_back();
    }
    Unfile(r);
    DropMesh(r);
    --added_;
    // Cleared last, because Unfile and DropMesh read the band, slot and mesh id from it.
    r.placement = {};
}

// A slot of 0 or more means already queued, so a renderer appears at most once in dirty_.
void RenderIndex::MarkDirty(MeshRenderer& r) {
    if (r.placement.index != this || r.placement.dirtySlot >= 0) return;
    r.placement.dirtySlot = static_cast<int>(dirty_.size());
    dirty_.push_back(&r);
}

// Keeps a count of renderers per mesh, so that Refresh can check versions mesh by mesh. Id 0
// stands for no mesh.
void RenderIndex::UseMesh(MeshRenderer& r) {
    const std::shared_ptr<Mesh>& mesh = r.mesh();
    uint64_t id = mesh ? mesh->id() : 0;
    if (id == r.placement.meshId) return;
    DropMesh(r);
    if (!mesh) return;
    MeshUse& use = meshes_[id];
    // The first user records the version; later users leave it, so a change not yet seen by
    // Refresh is still noticed.
    if (use.users++ == 0) {
        use.mesh = mesh;
        use.version = mesh->version();
    }
    r.placement.meshId = id;
}

void RenderIndex::DropMesh(MeshRenderer& r) {
    uint64_t id = r.placement.meshId;
    // Zeroed first, so a second call finds nothing to release.
    r.placement.meshId = 0;
    if (id == 0) return;
    auto it = meshes_.find(id);
    if (it != meshes_.end() && --it->second.users <= 0) meshes_.erase(it);
}

// Returns the band for a key, growing the list at either end by whole groups so that base_ stays a
// multiple of the group size. Growth can move the storage, so references from earlier calls must
// not be kept across it.
RenderIndex::Band& RenderIndex::BandAt(int key) {
    if (bands_.empty()) {
        base_ = FloorDiv(key, kBandsPerGroup) * kBandsPerGroup;
        bands_.resize(kBandsPerGroup);
        groups_.resize(1);
    }
    if (key < base_) {
        // If a group held 8 bands, key -3 with base_ 0 would give a new base of -8 and add 8 bands
        // and one group in front.
        int newBase = FloorDiv(key, kBandsPerGroup) * kBandsPerGroup;
        int add = base_ - newBase;
        bands_.insert(bands_.begin(), static_cast<size_t>(add), Band{});
        groups_.insert(groups_.begin(), static_cast<size_t>(add / kBandsPerGroup), Group{});
        // Stale bands are named by key, which does not change.
        base_ = newBase;
    }
    if (key >= base_ + static_cast<int>(bands_.size())) {
        // Likewise, key 17 with base_ 0 would grow the list to (2 + 1) * 8 = 24 bands.
        int end = (FloorDiv(key - base_, kBandsPerGroup) + 1) * kBandsPerGroup;
        bands_.resize(static_cast<size_t>(end));
        groups_.resize(static_cast<size_t>(end / kBandsPerGroup));
    }
    return bands_[static_cast<size_t>(key - base_)];
}

// Queues a band whose bounds may now be too large. It is queued by key, because its position
// shifts when bands are added in front.
void RenderIndex::MarkStale(int key) {
    Band& b = BandAt(key);
    if (b.stale) return;
    b.stale = true;
    staleBands_.push_back(key);
}

void RenderIndex::Unfile(MeshRenderer& r) {
    MeshRenderer::Placement& p = r.placement;
    if (p.band == kUnfiled) return;
    Band& b = BandAt(p.band);
    size_t i = static_cast<size_t>(p.slot);
    // The last member fills the gap, and its renderer must be told the new slot, or later lookups
    // would hit the wrong member.
    if (i + 1 != b.members.size()) {
        b.members[i] = b.members.back();
        b.members[i].renderer->placement.slot = p.slot;
    }
    b.members.pop_back();
    --groups_[static_cast<size_t>((p.band - base_) / kBandsPerGroup)].members;
    MarkStale(p.band);
    --filed_;
    p.band = kUnfiled;
    p.slot = -1;
}

// Puts a renderer into the band its current bounds call for, or takes it out if there is nothing
// to draw. Refresh clears the parent matrices that WorldOf keeps before it calls this.
void RenderIndex::File(MeshRenderer& r) {
    // Done even for a renderer that turns out not to be drawable: a mesh that is empty now is
    // still tracked, and gaining geometry marks the renderer for filing again.
    UseMesh(r);
    const Mesh* mesh = r.mesh().get();
    const bool drawable = r.visible() && mesh && !mesh->indices().empty() && r.materialCount() > 0;
    if (!drawable) {
        Unfile(r);
        return;
    }
    // The same product MeshRenderer::localToWorld() takes, with the parents' part shared.
    const Transform& t = r.transform();
    glm::mat4 model = t.parent() ? WorldOf(*t.parent()) * t.LocalMatrix() : t.LocalMatrix();
    if (r.meshScale() != glm::vec3(1.0f)) model = glm::scale(model, r.meshScale());
    Member m{&r, mesh->bounds().Transformed(model), model, mesh, {}, 0};
    const auto& mats = r.sharedMaterials();
    const auto& subMeshes = mesh->subMeshes();
    for (size_t slot = 0; slot < mats.size() && m.slotCount >= 0; ++slot) {
        if (!mats[slot]) continue;
        // One usable material more than the member can hold sets the count to -1, which also ends
        // the loop. Empty material slots are skipped and take no room.
        if (m.slotCount == Member::kSlots) {
            m.slotCount = -1;
            break;
        }
        uint32_t sub = static_cast<uint32_t>(std::min(slot, subMeshes.size() - 1));
        // Three indices make a triangle, so 36 indices are stored as 12.
        m.slots[m.slotCount++] = {mats[slot].get(), sub, subMeshes[sub].indexCount / 3};
    }
    // The centre alone picks the band, so a band's bounds can reach beyond its own height.
    int key = BandOf(m.bounds.center.y);
    MeshRenderer::Placement& p = r.placement;
    if (p.band == key) {
        // Bounds only grow here (a loose fit costs a few tests, never a missed block);
        // they are worked out again when a renderer leaves the band.
        Band& b = BandAt(key);
        b.members[static_cast<size_t>(p.slot)] = m;
        b.bounds.Encapsulate(m.bounds);
        groups_[static_cast<size_t>((key - base_) / kBandsPerGroup)].bounds.Encapsulate(m.bounds);
        return;
    }
    Unfile(r);
    Band& b = BandAt(key);
    // Looked up after BandAt, which may have grown groups_ and moved base_.
    Group& g = groups_[static_cast<size_t>((key - base_) / kBandsPerGroup)];
    p.band = key;
    p.slot = static_cast<int>(b.members.size());
    // An emptied band still carries its old bounds, so the first member replaces them instead of
    // widening them; the group below does the same.
    if (b.members.empty())
        b.bounds = m.bounds;
    else
        b.bounds.Encapsulate(m.bounds);
    if (g.members == 0)
        g.bounds = m.bounds;
    else
        g.bounds.Encapsulate(m.bounds);
    b.members.push_back(m);
    ++g.members;
    ++filed_;
}

// Returns a transform's world matrix, from the recent ones if it is there. The reference points
// into a small ring that later calls overwrite, so it should be used at once.
const glm::mat4& RenderIndex::WorldOf(const Transform& t) {
    for (const auto& [at, world] : parents_)
        if (at == &t) return world;
    // Worked out before a place in the ring is taken, because the recursion fills places and
    // advances nextParent_ itself.
    glm::mat4 world = t.parent() ? WorldOf(*t.parent()) * t.LocalMatrix() : t.LocalMatrix();
    // A few recent parents are enough: renderers filed together mostly share them (a
    // figure's parts, a tower's blocks).
    auto& slot = parents_[nextParent_];
    nextParent_ = (nextParent_ + 1) % parents_.size();
    slot = {&t, world};
    return slot.second;
}

// Brings the index up to date and returns how many renderers were filed again, hidden ones
// included. The order matters: marking comes before filing, and filing before the bounds are
// rebuilt.
int RenderIndex::Refresh(const std::vector<MeshRenderer*>& all) {
    MarkChangedBranches();
    // Poses cannot change while the index files: parents' matrices are worked out once.
    for (auto& p : parents_) p.first = nullptr;
    // A mesh whose geometry changed moves every renderer that draws it.
    for (auto& [id, use] : meshes_) {
        if (use.mesh->version() == use.version) continue;
        // Stored before the scan, so one change of geometry costs one pass over the renderers.
        use.version = use.mesh->version();
        for (MeshRenderer* r : all)
            if (r->placement.index == this && r->placement.meshId == id) MarkDirty(*r);
    }
    const int refreshed = static_cast<int>(dirty_.size());
    // Filing can mark nothing new: bounds and matrices are read, not set.
    for (MeshRenderer* r : dirty_) {
        r->placement.dirtySlot = -1;
        File(*r);
    }
    dirty_.clear();

    std::vector<int>& staleGroups = staleGroups_;
    staleGroups.clear();
    // Bands come first, since the groups' bounds are put together from them.
    for (int key : staleBands_) {
        Band& b = BandAt(key);
        b.stale = false;
        // An emptied band keeps its old bounds, which go unread because the loops over bands skip
        // those without members.
        if (!b.members.empty()) {
            b.bounds = b.members.front().bounds;
            for (const Member& m : b.members) b.bounds.Encapsulate(m.bounds);
        }
        Group& g = groups_[static_cast<size_t>((key - base_) / kBandsPerGroup)];
        // Several stale bands of one group queue that group only once.
        if (!g.stale) {
            g.stale = true;
            staleGroups.push_back((key - base_) / kBandsPerGroup);
        }
    }
    staleBands_.clear();
    for (int gi : staleGroups) {
        Group& g = groups_[static_cast<size_t>(gi)];
        g.stale = false;
        bool any = false;
        for (int i = 0; i < kBandsPerGroup; ++i) {
            const Band& b = bands_[static_cast<size_t>(gi * kBandsPerGroup + i)];
            if (b.members.empty()) continue;
            if (!any)
                g.bounds = b.bounds;
            else
                g.bounds.Encapsulate(b.bounds);
            any = true;
        }
    }
    return refreshed;
}

// Appends the members in view to `out` without clearing it. The pointers lead into the bands'
// storage, so they hold only until renderers are filed or removed again.
void RenderIndex::Visit(const Frustum& frustum, std::vector<const Member*>& out) {
    // Advanced even when there is nothing to visit, so that WasVisible stops reporting the
    // previous frame's results.
    ++frame_;
    bandsTested_ = 0;
    if (bands_.empty() || filed_ == 0) return;
    // Only bands within the view volume's height can meet it.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (const glm::vec3& c : frustum.corners) {
        lo = std::min(lo, c.y);
        hi = std::max(hi, c.y);
    }
    int first = 0, last = static_cast<int>(groups_.size()) - 1;
    // The corner heights become group numbers, limited to the groups that exist; a view wholly
    // past either end leaves first above last and the loop does not run. If all corner heights are
    // NaN, lo stays above hi and the whole range is kept.
    if (lo <= hi) {
        first = std::max(first, FloorDiv(BandOf(lo) - base_, kBandsPerGroup));
        last = std::min(last, FloorDiv(BandOf(hi) - base_, kBandsPerGroup));
    }
    auto take = [&](const Member& m) {
        m.visibleFrame = frame_;
        out.push_back(&m);
    };
    for (int gi = first; gi <= last; ++gi) {
        const Group& g = groups_[static_cast<size_t>(gi)];
        // A group without members may hold outdated bounds, so it is skipped before it is tested.
        if (g.members == 0) continue;
        ++bandsTested_;
        const Frustum::Overlap group = frustum.Classify(g.bounds);
        if (group == Frustum::Overlap::Outside) continue;
        for (int i = 0; i < kBandsPerGroup; ++i) {
            const Band& b = bands_[static_cast<size_t>(gi * kBandsPerGroup + i)];
            if (b.members.empty()) continue;
            // Wholly in view: so is everything in it, untested.
            Frustum::Overlap band = group;
            // Only a group that is partly in view needs its bands tested. A band found wholly
            // inside spares its members in turn, so single members are tested only where the
            // frustum's edge cuts their band.
            if (band == Frustum::Overlap::Partly) {
                ++bandsTested_;
                band = frustum.Classify(b.bounds);
                if (band == Frustum::Overlap::Outside) continue;
            }
            for (const Member& m : b.members)
                if (band == Frustum::Overlap::Inside || frustum.Intersects(m.bounds)) take(m);
        }
    }
}

}  // namespace Engine
