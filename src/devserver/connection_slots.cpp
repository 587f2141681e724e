#include "src/devserver/connection_slots.hpp"

namespace veltanor {

void ConnectionSlots::stop_waiting(Held::iterator held) {
    if (held->second) {
        waiting_.erase(*held->second);
        held->second.reset();
    }
}

ConnectionSlots::Admission ConnectionSlots::admit(Id id) {
    Admission admission;
    if (held_.size() >= places_) {
        if (waiting_.empty()) {
            return admission;
        }
        const auto longest = waiting_.begin();
        admission.displaced = longest->second;
        held_.erase(longest->second);
        waiting_.erase(longest);
    }
    admission.admitted = true;
    held_.emplace(id, std::nullopt);
    wait_on_client(id);
    return admission;
}

void ConnectionSlots::wait_on_client(Id id) {
    const auto found = held_.find(id);
    if (found == held_.end()) {
        return;
    }
    stop_waiting(found);
    found->second = next_turn_;
    waiting_.emplace(next_turn_++, id);
}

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
