#pragma once
// Loopback helpers shared by the test programs that talk over real TCP.

#include <cstdint>

namespace ombrel::test {

// A loopback port that refuses connections for as long as this object
// lives: bound, so no other test can take it, but not listening. (Closing a
// listener and handing its port on would let a test running in parallel
// bind it in between.)
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// Entries of a /proc folder: threads in /proc/self/task, descriptors in
// /proc/self/fd.
int CountProcEntries(const char* folder);

} // namespace ombrel::test
