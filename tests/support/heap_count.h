// The heap as the replaced global operator new and delete count it, in a
// program linked with dravik_heap_count.
#pragma once

namespace dravik::test {

// Allocations made so far through operator new, in all its plain forms.
long long allocationCount();
// The usable bytes of the allocations not yet deleted.
long long heapBytesInUse();

}  // namespace dravik::test
