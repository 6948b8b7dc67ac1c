/*
 * Starts vlkserver as a forked child for integration tests, waits until its HTTP port takes
 * connections, and stops it with SIGTERM. The constructor writes the configuration file, builds
 * argv from the build directory's binary plus extra arguments, optionally joins a pipe to the
 * child's standard input for Console, then polls the port with Accepts. Stop closes that pipe
 * before signalling and reaps the child; the destructor calls Stop, so a started child is reaped
 * at the latest when the object goes away.
 */
#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace vlk::test {
namespace {

// A fresh blocking connect per call; success only shows that something listens there.
bool Accepts(const std::string& address, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr(address.c_str());
    to.sin_port = htons(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    close(fd);
    return ok;
}

} // namespace

uint16_t FreeTcpPort(const std::string& address)
{
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads back which. The
    // socket is closed before returning, so another process can take the port before the server
    // binds it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(address.c_str());
    socklen_t length = sizeof local;
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    close(fd);
    return ntohs(local.sin_port);
}

TServerProcess::TServerProcess(const std::string& configPath, const std::string& configJson,
                               const std::string& listenAddress, uint16_t httpPort,
                               const std::vector<std::string>& extraArgs, bool console)
{
    // The temporary stream flushes and closes at the end of this statement, before the child can
    // read the file.
    std::ofstream(configPath) << configJson;
    std::vector<std::string> args = {std::string(VLK_BIN_DIR) + "/vlkserver", "--config", configPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must outlive execv.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int input[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the executed server; dup2 below hands the read end to
    // stdin without that flag. When the pipe fails, pid_ stays -1 and Ready() is false.
    if (console && pipe2(input, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        // A test that dies must not leave its server behind: it would hold the test's output open
        // and keep the test runner waiting.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server reads commands on its standard input; the test runner's input is not for it.
        const int stdinFrom = console ? input[0] : open("/dev/null", O_RDONLY);
        // Without a descriptor stdin stays the test runner's.
        if (stdinFrom >= 0)
            dup2(stdinFrom, STDIN_FILENO);
        execv(args[0].c_str(), argv.data());
        // Reached only if execv fails; 127 is then the status Stop reports.
        _exit(127);
    }
    if (console) {
        close(input[0]);
        console_ = input[1];
        // A server that died must fail the test, not kill it with the write into its console.
        signal(SIGPIPE, SIG_IGN);
    }
    // A failed fork leaves pid_ negative and ready_ false; Stop then returns -1 without signalling
    // anything.
    if (pid_ < 0)
        return;
    // 300 tries 50 ms apart: roughly 15 s at most before Ready() stays false.
    for (int i = 0; i < 300 && !ready_; ++i) {
        ready_ = Accepts(listenAddress, httpPort);
        if (!ready_)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TServerProcess::~TServerProcess()
{
    Stop();
}

void TServerProcess::Console(const std::string& line)
{
    const std::string text = line + "\n";
    // A short or failed write, as when the server has closed its input or died, turns the console
    // off for later calls.
    if (console_ >= 0 && write(console_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        console_ = -1;
}

int TServerProcess::Stop()
{
    // Closing the write end first gives the server end of file on its input.
    if (console_ >= 0) {
        close(console_);
        console_ = -1;
    }
    // After one Stop pid_ is -1, so further calls, including the destructor's, only return -1.
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A server that dies of the SIGTERM itself, without handling it, is not WIFEXITED and yields
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vlk::test
