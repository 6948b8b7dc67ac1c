// libasound's complaints about a card that is not there reach the debug log, not stderr.
#include "media/devices/AlsaMixerControl.h"
#include "support/LogCapture.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace vlk;

TEST(AlsaLog, AMissingCardIsToldToTheDebugLogAlone)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vlk-alsa-stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    std::FILE* redirected = std::fopen(file.c_str(), "w");
    ASSERT_NE(redirected, nullptr);
    dup2(fileno(redirected), STDERR_FILENO);
    std::string logged;
    {
        test::LogCapture log(spdlog::level::debug);
        EXPECT_EQ(TAlsaMixerControl().Open("hw:97"), nullptr);
        for (const std::string& line : log.Lines())
            logged += line + "\n";
    }
    // The configuration ALSA loaded stays for the process; later tests point ALSA at their own.
    snd_config_update_free_global();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(redirected);
    std::ifstream in(file);
    const std::string printed{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_NE(logged.find("alsa: "), std::string::npos) << logged;
}
