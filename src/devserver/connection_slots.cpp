#include "src/devserver/connection_slots.hpp"

namespace veltanor {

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
    if (found->second) {
        waiting_.erase(*found->second);
    }
    found->second = next_turn_;
    waiting_.emplace(next_turn_++, id);
}

bool ConnectionSlots::start_answer(Id id) {
    const auto found = held_.find(id);
    if (found == held_.end()) {
        return false;
    }
    if (found->second) {
        waiting_.erase(*found->second);
        found->second.reset();
    }
    return true;
}

void ConnectionSlots::release(Id id) {
    const auto found = held_.find(id);
    if (found == held_.end()) {
        return;
    }
    if (found->second) {
        waiting_.erase(*found->second);
    }
    held_.erase(found);
}

}  // namespace veltanor
