/*
 * Grows and shrinks a run of numbered localization terms, keeping listOfTerms and the localization
 * source in step. The constructor loads the list for the prefix; AddAnother and RemoveTerm then
 * change both places, while RemoveLast and RemoveAt only pick an entry and hand it to RemoveTerm.
 * The source is held as a raw pointer, so it has to outlive the list.
 */
#include "framework/menu/TermList.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "framework/menu/EditorLocalizationHelper.h"

namespace Zentrova::Framework {

TermList::TermList(Engine::Localization& src, std::string prefix) : source(&src), termName(std::move(prefix)) {
    listOfTerms = EditorLocalizationHelper::GetTerms(*source, termName);
}

bool TermList::CheckNameExists(const std::string& termToCheck) const {
    if (!source->HasTerm(termToCheck)) return false;
    Engine::Log::Info("Term Data was found for '" + termToCheck + "'");
    return true;
}

std::string TermList::AddAnother(const std::string& description) {
    // An empty list restarts the search at 1; otherwise it continues from the last number used.
    // With Tip1 and Tip2 in the source and the counter at 1, the loop stops at 3 and Tip3 is
    // added.
    if (listOfTerms.empty()) termNameCounter = 1;
    while (source->HasTerm(termName + std::to_string(termNameCounter))) ++termNameCounter;
    toBeAdded = termName + std::to_string(termNameCounter);
    Engine::Log::Info("Adding another term '" + termName + "' , '" + std::to_string(termNameCounter) + "'");
    EditorLocalizationHelper::AddTerm(*source, toBeAdded, description);
    // The list can still hold a name that the source has lost, so this check avoids a duplicate
    // entry.
    if (std::find(listOfTerms.begin(), listOfTerms.end(), toBeAdded) == listOfTerms.end())
        listOfTerms.push_back(toBeAdded);
    for (const std::string& term : listOfTerms) Engine::Log::Info("Terms from '" + termName + "' : " + term);
    return toBeAdded;
}

// By value: callers pass entries of listOfTerms, which the erase below moves over.
void TermList::RemoveTerm(std::string term) {
    toBeRemoved = term;
    Engine::Log::Info("Removing term '" + term + "'");
    std::erase(listOfTerms, term);
    source->RemoveTerm(term);
}

void TermList::RemoveLast() {
    if (!listOfTerms.empty()) RemoveTerm(listOfTerms.back());
}

void TermList::RemoveAt(int index) {
    if (index < 0 || index >= static_cast<int>(listOfTerms.size())) {
        Engine::Log::Warning("TermList '" + termName + "': no term at " + std::to_string(index));
        return;
    }
    RemoveTerm(listOfTerms[static_cast<size_t>(index)]);
}

}  // namespace Zentrova::Framework
