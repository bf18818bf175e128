#include "AllocationCounter.h"

#include <algorithm>

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-local integers: constant-initialised, so they are usable from
// the first allocation of any thread on.
thread_local std::int64_t allocationCount = 0;
thread_local std::int64_t deallocationCount = 0;

void* allocate (std::size_t size) noexcept
{
    ++allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    ++allocationCount;
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    void* result = nullptr;
    return posix_memalign (&result, align, size == 0 ? 1 : size) == 0 ? result : nullptr;
}

void release (void* pointer) noexcept
{
    if (pointer != nullptr)
    {
        ++deallocationCount;
        std::free (pointer);
    }
}

void* orThrow (void* pointer)
{
    if (pointer == nullptr)
        throw std::bad_alloc();

    return pointer;
}
} // namespace

ScopedAllocationCheck::ScopedAllocationCheck() noexcept
    : allocationsAtStart (allocationCount), deallocationsAtStart (deallocationCount)
{
}

std::int64_t ScopedAllocationCheck::getNumAllocations() const noexcept
{
    return allocationCount - allocationsAtStart;
}

std::int64_t ScopedAllocationCheck::getNumDeallocations() const noexcept
{
    return deallocationCount - deallocationsAtStart;
}

//==============================================================================
void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
