#pragma once
// Points ALSA at a configuration that knows only the paced file PCM "vlkfile" (built in the tree),
// recording from in.wav and playing into out.wav in the given folder at the given rate and channel
// count (16 kHz mono unless told), for the lifetime of the object. ALSA reads the configuration again when
// ALSA_CONFIG_PATH changes. "default" names the same device: PortAudio's ALSA host (19.6) stops on an assertion when
// every PCM of the configuration opens and none is called "default".
#include <alsa/asoundlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vlk::test {

class VlkfileAlsaConfig {
public:
    explicit VlkfileAlsaConfig(const std::filesystem::path& dir, unsigned rate = 16000, unsigned channels = 1)
    {
        const std::string path = (dir / "asoundrc").string();
        const std::string device = "{ type vlkfile infile \"" + (dir / "in.wav").string() + "\" outfile \"" +
                                   (dir / "out.wav").string() + "\" rate " + std::to_string(rate) + " channels " +
                                   std::to_string(channels) + " }\n";
        std::ofstream(path) << "pcm_type.vlkfile { lib \"" VLK_ALSA_PLUGIN "\" }\n"
                            << "pcm.vlkfile " << device << "pcm.default " << device;
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }
    ~VlkfileAlsaConfig()
    {
        unsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }
    VlkfileAlsaConfig(const VlkfileAlsaConfig&) = delete;
    VlkfileAlsaConfig& operator=(const VlkfileAlsaConfig&) = delete;
};

} // namespace vlk::test
