#pragma once
// Where the time of a long action goes, for benchmarks: code marks what it is doing with a
// PhaseScope naming a phase ("fetch", "planner", ...). While a PhaseClock exists, the wall time
// inside a scope goes to its phase, except the time of scopes opened inside it, which goes to
// theirs (so the phases add up without counting anything twice). Without a PhaseClock a scope
// costs one test. GUI thread only; a clock outlives the scopes opened while it exists.
//
//   db::PhaseClock clock;
//   screen->B_LocalizaClick();
//   clock.seconds("planner");   // time spent filling the planner

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace pcp::db {

class PhaseClock {
public:
    PhaseClock();
    ~PhaseClock();
    PhaseClock(const PhaseClock&) = delete;
    PhaseClock& operator=(const PhaseClock&) = delete;

    // The clock in use, or null.
    static PhaseClock* current() { return current_; }

    // Seconds spent in a phase since the clock was made or reset.
    double seconds(const std::string& phase) const;
    // Every phase met, in the order first met, with its seconds.
    const std::vector<std::pair<std::string, double>>& phases() const { return totals_; }
    void reset();

private:
    friend class PhaseScope;
    using Clock = std::chrono::steady_clock;
    void enter(const char* phase);
    void leave();
    void charge(Clock::time_point now);

    static PhaseClock* current_;
    PhaseClock* previous_;
    std::vector<const char*> open_;
    std::vector<std::pair<std::string, double>> totals_;
    Clock::time_point since_;
};

class PhaseScope {
public:
    explicit PhaseScope(const char* phase) : clock_(PhaseClock::current())
    {
        if (clock_) clock_->enter(phase);
    }
    ~PhaseScope()
    {
        if (clock_) clock_->leave();
    }
    PhaseScope(const PhaseScope&) = delete;
    PhaseScope& operator=(const PhaseScope&) = delete;

private:
    PhaseClock* clock_;
};

} // namespace pcp::db
