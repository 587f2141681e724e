/*
 * held_ maps each admitted id to its optional turn. waiting_ orders turns by wait kind, then by a
 * counter that only grows, so each new wait goes behind older ones of its kind. Every change of
 * wait first removes the old turn, which keeps the two maps in step.
 */
#include "src/devserver/connection_slots.hpp"

namespace veltanor {

void ConnectionSlots::stop_waiting(Held::iterator held) {
    if (held->second) {
        waiting_.erase(*held->second);
        held->second.reset();
    }
}

void ConnectionSlots::start_waiting(Id id, Wait wait) {
    const auto found = held_.find(id);
    if (found == held_.end()) {
        return;
    }
    stop_waiting(found);
    const Turn turn{wait, next_turn_++};
    found->second = turn;
    waiting_.emplace(turn, id);
}

ConnectionSlots::Admission ConnectionSlots::admit(Id id) {
    Admission admission;
    if (held_.size() >= places_) {
        if (waiting_.empty()) {
            return admission;
        }
        // With 2 places, A waiting for a request and B for its reader, a newcomer displaces A,
        // because for_request sorts before for_reader.
        const auto first = waiting_.begin();
        admission.displaced = first->second;
        held_.erase(first->second);
        waiting_.erase(first);
    }
    admission.admitted = true;
    held_.emplace(id, std::nullopt);
    wait_on_client(id);
    return admission;
}

void ConnectionSlots::wait_on_client(Id id) { start_waiting(id, Wait::for_request); }

void ConnectionSlots::wait_on_reader(Id id) { start_waiting(id, Wait::for_reader); }

bool ConnectionSlots::start_answer(Id id) {
    const auto found = held_.find(id);
    if (found == held_.end()) {
        return false;
    }
    stop_waiting(found);
    return true;
}

void ConnectionSlots::release(Id id) {
    const auto found = held_.find(id);
    if (found == held_.end()) {
        return;
    }
    stop_waiting(found);
    held_.erase(found);
}

}  // namespace veltanor
