#pragma once
// The server's places for connections, and who gives one up when a newcomer
// finds none free. A connection that waits on its client (for a first or a
// next request, for the rest of a head or body, or for the client to close
// after a last answer) holds its place only until it is needed: the one that
// has waited longest gives it to the newcomer. A connection being answered
// keeps its place. So clients that trickle their heads delay only themselves.

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

namespace veltanor {

class ConnectionSlots {
public:
    using Id = std::uint64_t;

    struct Admission {
        bool admitted = false;
        // The connection that gave its place to the newcomer: to be ended.
        std::optional<Id> displaced;
    };

    explicit ConnectionSlots(std::size_t places) : places_(places) {}

    // A new connection (its id not held yet), waiting on its client from now.
    // Refused only when every place is held by a connection being answered.
    Admission admit(Id id);
    // The connection waits on its client again, from now.
    void wait_on_client(Id id);
    // The connection has a whole request and answers it; false when it no
    // longer holds a place (it gave it up meanwhile) and must end instead.
    bool start_answer(Id id);
    // The connection has ended (also after it was displaced).
    void release(Id id);

    bool holds(Id id) const { return held_.contains(id); }
    std::size_t held() const { return held_.size(); }

private:
    using Held = std::unordered_map<Id, std::optional<std::uint64_t>>;
    // Takes a held connection out of the waiting line, if it is in it.
    void stop_waiting(Held::iterator held);

    std::size_t places_;
    std::uint64_t next_turn_ = 0;
    // Connections waiting on their clients, by when they began: longest first.
    std::map<std::uint64_t, Id> waiting_;
    // Every connection holding a place, with its turn in waiting_ while it waits.
    Held held_;
};

}  // namespace veltanor
