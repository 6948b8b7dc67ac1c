/*
 * Runs ffprobe and ffmpeg through a shell pipe and turns what they print into values a test can
 * check. Run is the only way out to the tools: it folds standard error into the captured text and
 * reports success only for exit status 0. FfProbe asks ffprobe for streams, format and per-packet
 * timing as JSON, reads it with nlohmann::json and fills a TProbe, turning any parse or lookup
 * failure into probe.error with the raw output attached. PlaysThrough and DecodedSound let ffmpeg
 * decode the file; the latter writes raw samples to a file beside the input, reads it back and
 * deletes it.
 */
#include "support/FfProbe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace vlk::test {

namespace {

// Single quotes keep spaces and other shell characters in a path literal; each embedded quote
// becomes the four characters '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command's standard output and error together, and whether it exited with 0.
bool Run(const std::string& command, std::string& output)
{
    // With 2>&1 the shell sends the tool's error messages into the same pipe, so a failure's
    // explanation lands in output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        output = "cannot start: " + command;
        return false;
    }
    char buffer[4096];
    size_t n;
    // Reads to end of file and appends, never clears, so callers pass in an empty string.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // pclose waits for the command to end; a command killed by a signal is not WIFEXITED and
    // counts as a failure just like a nonzero exit.
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ffprobe gives some fields as JSON numbers, some as numeric strings and some as fractions "a/b";
// an absent key or a zero denominator gives 0. For example r_frame_rate "30000/1001" gives about
// 29.97 and time_base "1/1000" gives 0.001. A string that is not a number makes std::stod throw,
// and a value that is neither number nor string makes get throw; FfProbe's catch turns both into
// an error.
double Number(const nlohmann::json& object, const char* key)
{
    if (!object.contains(key))
        return 0;
    const nlohmann::json& value = object[key];
    if (value.is_number())
        return value.get<double>();
    const std::string text = value.get<std::string>();
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::stod(text);
    const double below = std::stod(text.substr(slash + 1));
    return below == 0 ? 0 : std::stod(text.substr(0, slash)) / below;
}

// Where the stream's last packet ends, in seconds.
double PacketsEnd(const nlohmann::json& answer, const nlohmann::json& stream)
{
    // The defaults -1 and -2 differ so that a stream without an index never matches a packet
    // without a stream_index.
    const int index = stream.value("index", -1);
    double end = 0;
    // A packet ends at pts + duration in the stream's time_base ticks; the largest end wins, so
    // packet order does not matter.
    if (answer.contains("packets"))
        for (const nlohmann::json& p : answer.at("packets"))
            if (p.value("stream_index", -2) == index)
                end = std::max(end, Number(p, "pts") + Number(p, "duration"));
    // Ticks become seconds here: an end of 48000 with time_base 1/48000 gives 1.0. With no
    // matching packets, or no time_base, the result is 0.
    return end * Number(stream, "time_base");
}

} // namespace

// Scans in ffprobe's stream order, so the first match is the lowest-indexed stream of that type;
// the pointer is valid only while streams is left unchanged.
const TProbeStream* TProbe::Stream(const std::string& codecType) const
{
    for (const TProbeStream& s : streams)
        if (s.codecType == codecType)
            return &s;
    return nullptr;
}

TProbe FfProbe(const std::string& file)
{
    TProbe probe;
    std::string output;
    // -count_frames makes ffprobe decode every stream to fill nb_read_frames, slower but a real
    // count; packet entries are cut down to the three fields PacketsEnd reads.
    if (!Run("ffprobe -v error -count_frames -show_streams -show_format -show_entries packet=stream_index,pts,duration "
             "-of json " +
                 Quoted(file),
             output)) {
        // ok stays false; error holds whatever ffprobe printed.
        probe.error = output;
        return probe;
    }
    try {
        const nlohmann::json answer = nlohmann::json::parse(output);
        // at() throws when format or streams is missing, so such answers end in the catch.
        probe.formatName = answer.at("format").value("format_name", "");
        probe.duration = Number(answer.at("format"), "duration");
        for (const nlohmann::json& s : answer.at("streams")) {
            TProbeStream stream;
            stream.codecType = s.value("codec_type", "");
            stream.codecName = s.value("codec_name", "");
            stream.width = s.value("width", 0);
            stream.height = s.value("height", 0);
            stream.frameRate = Number(s, "r_frame_rate");
            stream.sampleRate = static_cast<int>(Number(s, "sample_rate"));
            stream.channels = s.value("channels", 0);
            // The AVI reader gives no duration for PCM sound: then the end of the stream's last packet.
            stream.duration = s.contains("duration") ? Number(s, "duration") : PacketsEnd(answer, s);
            // nb_read_frames arrives as a string; when ffprobe omits it Number gives 0, so frames
            // is then 0, not the struct's default of -1.
            stream.frames = static_cast<long long>(Number(s, "nb_read_frames"));
            probe.streams.push_back(stream);
        }
        // Set only after every stream was read, so an exception leaves ok false, though streams
        // read before the failure stay in probe.streams.
        probe.ok = true;
    } catch (const std::exception& e) {
        probe.error = std::string("unreadable ffprobe answer: ") + e.what() + "\n" + output;
    }
    return probe;
}

bool PlaysThrough(const std::string& file, std::string& complaints)
{
    complaints.clear();
    // -f null - decodes every stream and throws the result away; -nostdin keeps ffmpeg off the
    // test runner's input. Under -v error any output at all is a complaint, so playing through
    // needs both exit 0 and silence.
    const bool exited = Run("ffmpeg -nostdin -v error -i " + Quoted(file) + " -f null -", complaints);
    return exited && complaints.empty();
}

std::vector<int16_t> DecodedSound(const std::string& file, int rate)
{
    // The samples go to the input's name plus .s16, so the input's folder must be writable; -y
    // overwrites one left from an earlier run.
    const std::string raw = file + ".s16";
    std::string complaints;
    std::vector<int16_t> samples;
    // -map 0:a:0 picks the first sound stream, and ffmpeg fails without one, leaving samples
    // empty. s16le, -ac 1 and -ar rate ask for mono little-endian 16-bit samples at the caller's
    // rate.
    if (Run("ffmpeg -nostdin -v error -y -i " + Quoted(file) + " -map 0:a:0 -f s16le -ac 1 -ar " +
                std::to_string(rate) + " " + Quoted(raw),
            complaints)) {
        std::ifstream in(raw, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        // An odd trailing byte is dropped by the division; the bytes are copied as they are, so
        // the values read as s16le on a little-endian host.
        samples.resize(bytes.size() / sizeof(int16_t));
        std::copy_n(bytes.data(), samples.size() * sizeof(int16_t), reinterpret_cast<char*>(samples.data()));
    }
    std::error_code ec;
    // Removed whether decoding worked or not; the error_code overload keeps a file that was never
    // written from throwing.
    std::filesystem::remove(raw, ec);
    return samples;
}

} // namespace vlk::test
