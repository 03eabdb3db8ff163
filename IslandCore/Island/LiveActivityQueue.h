#pragma once

#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Which live activity (wing) the idle island shows. Keeps identifiers,
// priorities and timing only; the caller supplies the time to every
// operation that needs it.
//
// Entries stay ordered by priority (higher first), then by the time of their
// last post (latest first); the sort is stable. Without a user choice the
// first entry is current. A choice made by cycling is honoured until that
// entry goes, or until a new identifier arrives with a strictly higher
// priority than the one shown (or while nothing is shown).
class LiveActivityQueue {
public:
    struct Entry {
        std::string id;
        int64_t priority = 0;
        Date updatedAt;
        std::optional<Date> expiresAt;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    const std::vector<Entry>& entries() const { return entries_; }
    const std::optional<std::string>& currentID() const { return currentID_; }

    std::optional<Entry> current() const;
    int64_t count() const { return static_cast<int64_t>(entries_.size()); }
    std::optional<int64_t> currentIndex() const;
    std::optional<Date> nextExpiry() const;

    // Inserts or refreshes an entry; autoDismiss is a delay in seconds.
    void upsert(const std::string& id, int64_t priority, Date now, std::optional<double> autoDismiss);
    void remove(const std::string& id);
    // Removes the entries whose time is at or before now and returns their
    // identifiers in queue order.
    std::vector<std::string> expire(Date now);
    // Steps the current entry by step places, wrapping in both directions,
    // and records the result as the user's choice.
    void cycle(int64_t step);

    friend bool operator==(const LiveActivityQueue&, const LiveActivityQueue&) = default;

private:
    void sort();
    void reselect();
    void removeEntries(const std::string& id);
    std::optional<std::size_t> indexOf(const std::string& id) const;

    std::vector<Entry> entries_;
    std::optional<std::string> currentID_;
    std::optional<std::string> userChoice_;
};
