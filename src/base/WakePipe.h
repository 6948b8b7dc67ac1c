#pragma once
// Wakes a thread that polls: Notify, from any thread or a signal handler, makes ReadFd readable
// until Clear. A pipe rather than an eventfd keeps it portable.
namespace vlk {

class WakePipe {
public:
    // Throws std::system_error when the pipe cannot be made.
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int ReadFd() const { return read_; }
    // Only write(2), so that a signal handler may call it; errno is kept for the code it interrupted.
    void Notify();
    // Empties the pipe; a Notify that comes later makes it readable again.
    void Clear();

private:
    int read_ = -1;
    int write_ = -1;
};

} // namespace vlk
