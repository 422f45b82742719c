#pragma once
// Hints to the system about memory the reader owns; neither changes what
// the memory holds, and where the system does not take them nothing changes.

#include <cstddef>

namespace ombrel {

// Gives the whole pages of [data, data + bytes) their memory now, as writing
// them would, so that many threads can take the cost of fresh pages side by
// side rather than one thread, page by page, as it copies into them.
void PrepareForWriting(void* data, std::size_t bytes);

// Hands the whole pages of [data, data + bytes) back: memory that holds
// nothing wanted (reserved room past a vector's end). Reading them again
// gives zeros.
void ReleasePages(void* data, std::size_t bytes);

} // namespace ombrel
