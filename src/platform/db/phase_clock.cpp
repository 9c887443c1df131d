/*
 * Keeps a chain of clocks through current_ and previous_, so the newest live clock is the one
 * scopes use. Each enter or leave first charges the running interval to the innermost open phase,
 * then pushes or pops the phase.
 */
#include "platform/db/phase_clock.h"

namespace pcp::db {

PhaseClock* PhaseClock::current_ = nullptr;

PhaseClock::PhaseClock() : previous_(current_), since_(Clock::now())
{
    current_ = this;
}

PhaseClock::~PhaseClock()
{
    current_ = previous_;
}

double PhaseClock::seconds(const std::string& phase) const
{
    for (const auto& [name, total] : totals_)
        if (name == phase) return total;
    return 0;
}

void PhaseClock::reset()
{
    for (auto& entry : totals_) entry.second = 0;
    since_ = Clock::now();
}

void PhaseClock::charge(Clock::time_point now)
{
    if (!open_.empty()) {
        const char* phase = open_.back();
        auto it = totals_.begin();
        while (it != totals_.end() && it->first != phase) ++it;
        // A phase met for the first time is appended, which keeps totals_ in first-met order;
        // names compare by text.
        if (it == totals_.end()) it = totals_.insert(totals_.end(), {phase, 0.0});
        it->second += std::chrono::duration<double>(now - since_).count();
    }
    since_ = now;
}

void PhaseClock::enter(const char* phase)
{
    charge(Clock::now());
    open_.push_back(phase);
}

void PhaseClock::leave()
{
    charge(Clock::now());
    if (!open_.empty()) open_.pop_back();
}

} // namespace pcp::db
