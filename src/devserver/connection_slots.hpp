#pragma once
// The server's places for connections, and who gives one up when a newcomer
// finds none free. A connection that waits on its client holds its place only
// until it is needed, longest waiting first:
// - first those waiting for a request (a first or a next one, the rest of a
//   head or body, or the client's close after a last answer);
// - then those whose answer waits for the client to take what was sent (the
//   send buffer is full and nothing has drained since).
// A connection that is reading a whole request or sending keeps its place. So
// clients that trickle their heads, or never read their answers, delay only
// themselves.

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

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
    // Refused only when no connection holding a place waits on its client.
    Admission admit(Id id);
    // The connection waits for a request from its client again, from now.
    void wait_on_client(Id id);
    // The connection's answer waits for its client to take what was sent, from now.
    void wait_on_reader(Id id);
    // The connection has a whole request and answers it, or its answer moves
    // on; false when it no longer holds a place (it gave it up meanwhile) and
    // must end instead.
    bool start_answer(Id id);
    // The connection has ended (also after it was displaced).
    void release(Id id);

    bool holds(Id id) const { return held_.contains(id); }
    std::size_t held() const { return held_.size(); }

private:
    // Who gives way first: waiting for a request, then waiting for a reader;
    // within each, by when the wait began.
    enum class Wait { for_request, for_reader };
    using Turn = std::pair<Wait, std::uint64_t>;
    using Held = std::unordered_map<Id, std::optional<Turn>>;
    // Takes a held connection out of the waiting line, if it is in it.
    void stop_waiting(Held::iterator held);
    void start_waiting(Id id, Wait wait);

    std::size_t places_;
    std::uint64_t next_turn_ = 0;
    // Connections waiting on their clients, the first to give way first.
    std::map<Turn, Id> waiting_;
    // Every connection holding a place, with its turn in waiting_ while it waits.
    Held held_;
};

}  // namespace veltanor
