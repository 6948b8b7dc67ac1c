/*
 * Owns both ends of a pipe, each made non-blocking and close-on-exec; Notify writes one byte and
 * Clear reads until the pipe is empty.
 */
#include "base/WakePipe.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vlk {

namespace {

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void MakeNonBlocking(int fd)
{
    // Non-blocking so that Notify never stalls on a full pipe and Clear's loop ends on a failed
    // read instead of waiting.
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) < 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) < 0)
        ThrowErrno("fcntl");
}

} // namespace

WakePipe::WakePipe()
{
    int fds[2];
    if (pipe(fds) < 0)
        ThrowErrno("pipe");
    read_ = fds[0];
    write_ = fds[1];
    try {
        MakeNonBlocking(read_);
        MakeNonBlocking(write_);
    } catch (...) {
        // The constructor throws from here, so the destructor will not run and both ends are
        // closed by hand.
        close(read_);
        close(write_);
        throw;
    }
}

WakePipe::~WakePipe()
{
    close(read_);
    close(write_);
}

void WakePipe::Notify()
{
    const int savedErrno = errno;
    const char byte = 1;
    ssize_t ignored = write(write_, &byte, 1); // a full pipe is readable already
    (void)ignored;
    errno = savedErrno;
}

void WakePipe::Clear()
{
    char buffer[64];
    while (read(read_, buffer, sizeof buffer) > 0) {
    }
}

} // namespace vlk
