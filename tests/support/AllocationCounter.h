#pragma once

#include <cstdint>

/*  Counts heap allocations (operator new in all its forms) and releases made on
    the calling thread, to prove that audio-thread code allocates nothing.
    Linked into every test executable, which replaces the global operators.

        ScopedAllocationCheck check;
        mixer.push (block);
        EXPECT_EQ (check.getNumAllocations(), 0);

    Only the thread that created the check is counted, so a timer or a
    background thread allocating meanwhile does not disturb the reading. Read
    the counts before making gtest assertions inside the scope: a failing
    assertion allocates its message.
*/
class ScopedAllocationCheck
{
public:
    ScopedAllocationCheck() noexcept;

    /** Allocations made on this thread since construction. */
    std::int64_t getNumAllocations() const noexcept;

    /** Releases (operator delete of a non-null pointer) made on this thread since construction. */
    std::int64_t getNumDeallocations() const noexcept;

private:
    std::int64_t allocationsAtStart;
    std::int64_t deallocationsAtStart;
};
