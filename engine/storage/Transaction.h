#pragma once
#include <mutex>

namespace Engine {

class Database;

// Groups writes to the settings store and the save file into one atomic commit: either
// every write inside it lands or none does. Begins on construction; Commit() makes the
// group durable; leaving the scope without Commit() rolls it back. Nests (an inner one
// becomes a savepoint). While it lives it holds the connection's lock, so other threads
// wait rather than mix their writes into the group; create and destroy it on one thread.
// If it cannot begin, writes inside it are refused (they return false) rather than being
// committed one by one.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // True from a successful begin until Commit() or Rollback().
    bool Active() const { return active_; }
    bool Commit();
    void Rollback();

private:
    Database& db_;
    std::unique_lock<std::recursive_mutex> lock_;
    int depth_ = 0;
    bool active_ = false;
};

}  // namespace Engine
