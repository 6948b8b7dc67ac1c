// The room's sound keeps playing while the GUI thread is busy: a receiver fed at a sender's pace
// plays into a WAV playback stream without a gap while the GUI thread is blocked for 200 ms twice,
// because the media thread, not the GUI thread, releases, decodes and mixes.
#include "base/ui/QtClock.h"
#include "media/audio/AudioPlayout.h"
#include "media/audio/vlkAudioRecv.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/TonePackets.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace vlk {

class AudioPlayoutStallTest : public QObject {
    Q_OBJECT

private slots:
    void blockedGuiThreadLeavesNoGap()
    {
        QtClock clock;
        ClockScope scope(clock);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = dir.filePath("out.wav").toStdString();
        TWaveFilePlayback device(path);
        TAudioPlayout playout(device, "");
        TvlkAudioRecv recv(playout);
        recv.SetMaxCacheTick(200);
        recv.Start(false);
        QVERIFY(playout.Start());
        const auto packets = test::TonePackets(440, 10000, 20, 3000);

        int stalls = 0;
        const auto stall = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ++stalls;
        };
        // While sound plays: the first packet is due 200 ms after it arrives.
        QTimer::singleShot(600, stall);
        QTimer::singleShot(1300, stall);
        std::thread feed = test::FeedAtRealPace(recv, packets);
        QTRY_COMPARE_WITH_TIMEOUT(recv.Counters().played, uint64_t{packets.size()}, 5000);
        feed.join();
        QTest::qWait(300);
        playout.Stop();

        QCOMPARE(stalls, 2);
        const auto out = test::WaveSamples(path);
        const size_t first = test::FirstSound(out);
        QVERIFY(first < out.size());
#ifndef VLK_SANITIZED
        // No run of zeros longer than 1 ms: a tone never has one. (A sanitizer build's media thread
        // is several times slower, so there only the rest is checked.)
        const size_t last = first + (packets.size() - 1) * test::kChunkSamples;
        QCOMPARE(test::ZeroRuns(out, first, last, 16), size_t{0});
#endif
    }
};

} // namespace vlk

QTEST_MAIN(vlk::AudioPlayoutStallTest)
#include "AudioPlayoutStall_qtest.moc"
