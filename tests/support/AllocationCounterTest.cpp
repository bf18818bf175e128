#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
struct alignas (64) OverAligned
{
    float values[16];
};

// Storing into a volatile makes a pointer escape, so the compiler can't elide the allocation.
void* volatile escaped = nullptr;
} // namespace

// The real-time tests pass vacuously if the counting operators are not the
// ones in use: prove that they are, and that other threads don't count.
TEST (AllocationCounter, CountsAllocationsOfThisThreadOnly)
{
    std::int64_t allocations = 0, deallocations = 0, afterOtherThread = 0;
    {
        ScopedAllocationCheck check;
        {
            auto vector = std::make_unique<std::vector<int>> (100);
            auto aligned = std::make_unique<OverAligned>();
            escaped = vector->data();
            escaped = vector.get();
            escaped = aligned.get();
        }
        allocations = check.getNumAllocations();
        deallocations = check.getNumDeallocations();

        std::thread other ([] {
            for (int i = 0; i < 100; ++i)
            {
                std::vector<int> elsewhere (1000);
                escaped = elsewhere.data();
            }
        });
        other.join();
        afterOtherThread = check.getNumAllocations();
    }

    EXPECT_EQ (allocations, 3);
    EXPECT_EQ (deallocations, 3);
    EXPECT_LE (afterOtherThread - allocations, 2); // the thread's own start-up state only
}

#if ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
// The framework's own containers allocate with malloc: those must count too.
TEST (AllocationCounter, CountsTheFrameworksBuffers)
{
    std::int64_t allocations = 0;
    {
        ScopedAllocationCheck check;
        juce::AudioBuffer<float> buffer;
        buffer.setSize (4, 100000);
        escaped = buffer.getWritePointer (0);
        allocations = check.getNumAllocations();
    }
    EXPECT_GE (allocations, 1);
}
#endif
