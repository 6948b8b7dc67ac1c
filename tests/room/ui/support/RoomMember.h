#pragma once
// A member of a real vlkserver's rooms inside the test process: a hall window of its own with a
// media station of its own on test devices (the test camera, a microphone that plays a WAV over and
// over, a loudspeaker that writes a WAV), and what the member sees and hears.
#include "chat/ui/FrameChat.h"
#include "chat/ui/vlkWebChat.h"
#include "hall/ui/frmRoomHall.h"
#include "media/MediaStation.h"
#include "media/audio/WaveFile.h"
#include "media/support/ToneFit.h"
#include "media/ui/FrameAV.h"
#include "media/ui/FrameControl.h"
#include "media/ui/vlkAVRecv.h"
#include "room/ui/UserView.h"
#include "room/ui/frmChatMulti.h"
#include "shell/TextCipher.h"
#include "shell/ui/GlobalDM.h"

#include <QColor>
#include <QWebEngineView>

#include <arpa/inet.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vlk::test {

inline constexpr uint32_t kMemberRate = 16000;

struct Member {
    int32_t number;
    std::string heard;
    TvlkChatCFG cfg;
    std::unique_ptr<TGlobalDM> dm;
    std::unique_ptr<TMediaStation> media;
    std::unique_ptr<TfrmRoomHall> hall;

    // server: the dotted address vlkserver listens on. microphone: a WAV the member's microphone
    // plays over and over; heard: where the loudspeaker writes.
    Member(int32_t n, const std::string& server, const std::string& microphone, std::string heardFile)
        : number(n), heard(std::move(heardFile))
    {
        cfg.LoadGlobal();
        cfg.ServerAddresses = {inet_addr(server.c_str())};
        cfg.ServerCount = 1;
        dm = std::make_unique<TGlobalDM>(cfg.AppPath);
        // The station picks its devices from the environment as it is made.
        setenv("VLKCHAT_CAMERA", "test", 1);
        setenv("VLKCHAT_AUDIO_IN", microphone.c_str(), 1);
        setenv("VLKCHAT_AUDIO_IN_LOOP", "1", 1);
        setenv("VLKCHAT_AUDIO_OUT", heard.c_str(), 1);
        media = std::make_unique<TMediaStation>(cfg.AppPath);
        for (const char* name : {"VLKCHAT_CAMERA", "VLKCHAT_AUDIO_IN", "VLKCHAT_AUDIO_IN_LOOP", "VLKCHAT_AUDIO_OUT"})
            unsetenv(name);
        hall = std::make_unique<TfrmRoomHall>(cfg, *dm, TSessionIdentity{number, Md5Hex("123456")}, *media);
        hall->resize(1024, 692);
        hall->show();
    }
    ~Member()
    {
        hall.reset();
        media.reset();
    }
    bool PageLoaded() const { return hall->HallView()->url().toString().contains("hall.html"); }
    void Enter(int32_t room) const
    {
        hall->HallView()->page()->runJavaScript(QString("location.href = 'vlkroomid:%1,0';").arg(room));
    }
    TfrmChatMulti* Room(int32_t room = 501) const { return hall->RoomWindow(room); }
    TRoomMics& Mics(int32_t room = 501) const { return Room(room)->Session().Mics(); }
    QString Public(int32_t room = 501) const { return Room(room)->FrameChat()->PublicScreen()->toPlainText(); }
    QString Private(int32_t room = 501) const { return Room(room)->FrameChat()->PrivateScreen()->toPlainText(); }
    TFrameAV* Panel(int32_t room = 501) const { return Room(room)->PublicPanel(0); }
    // The mic menu's item of the kind, as the member picks it.
    void AskMic(int kind, int32_t room = 501) const { emit Room(room)->FrameControl()->OnMicKind(kind); }
    // The rows of the mic queue's list.
    int Queued() const { return Room()->Session().Users().RowCount(*Room()->UserView(TUserListKind::MicOrder)); }
    uint32_t ShownOn(TFrameAV* panel) const { return panel ? panel->BroadcasterId() : 0; }
    // The loudspeaker's last second: how strong the tone of `hz` is in it.
    TToneFit HeardTone(double hz) const
    {
        std::ifstream in(heard, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        TWaveData wave;
        std::string error;
        if (!ParseWave(bytes, wave, error) || wave.samples.size() < kMemberRate)
            return {};
        return FitTone(wave.samples, wave.samples.size() - kMemberRate, kMemberRate, hz, kMemberRate);
    }
};

// Whether the picture has a pixel within a few levels of the colour: what the panel shows went
// through H.264 and the scaler.
inline bool ShowsNear(QWidget& picture, QColor colour)
{
    const QImage shot = picture.grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

// The test pattern's green and magenta bars, which an empty panel does not show.
inline bool ShowsPattern(TFrameAV* panel)
{
    auto* picture = panel->findChild<TvlkAVRecv*>("vlkvrcv1");
    return ShowsNear(*picture, QColor(0, 255, 0)) && ShowsNear(*picture, QColor(255, 0, 255));
}

// Two seconds of a tone for a member's microphone.
inline void WriteTone(const std::filesystem::path& file, double hz)
{
    const std::vector<int16_t> samples = Sine(hz, kMemberRate, 2 * kMemberRate, 8000);
    const std::vector<uint8_t> bytes = MakeWave(samples, kMemberRate, 1);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vlk::test
