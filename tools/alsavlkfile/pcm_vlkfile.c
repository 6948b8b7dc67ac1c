/*
 * An ALSA PCM that plays into a file and records from one at real-time pace, so programs that
 * talk to ALSA (directly or through PortAudio) can be tested on machines without a sound card.
 * ALSA's own "file" plugin hands a recording over as fast as it can read it; this one moves
 * frames only as time passes and reports underruns and overruns as a sound card does.
 *
 * S16_LE at one rate, mono or (with "channels 2") stereo. Playback writes a WAV file whose header carries the sizes whenever the
 * stream stops or closes; capture reads a WAV file of that format (or a raw file without a RIFF
 * header) and records silence after its end. Removing the file while the stream runs disconnects
 * the PCM, as pulling out a USB sound card does.
 *
 *   pcm_type.vlkfile { lib "/path/to/libasound_module_pcm_vlkfile.so" }
 *   pcm.vlkfile { type vlkfile  infile "in.wav"  outfile "out.wav"  rate 16000  channels 1 }
 */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

enum { SAMPLE_BYTES = 2, WAVE_HEADER_BYTES = 44 };

typedef struct {
    snd_pcm_ioplug_t io;
    int file;
    int timer; /* ticks once a period while running; the poll descriptor */
    unsigned int rate;
    unsigned int channels;
    uint64_t data_bytes; /* playback: written after the WAV header */
    uint64_t remaining;  /* capture: bytes left in the file's data */
    struct timespec start;
    uint64_t transferred; /* frames moved by the application since prepare */
    uint64_t hw;          /* frames played or recorded since prepare */
    snd_pcm_uframes_t boundary;
} vlkfile_t;

static void put_u16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

static void put_u32(uint8_t* p, uint32_t v)
{
    put_u16(p, (uint16_t)v);
    put_u16(p + 2, (uint16_t)(v >> 16));
}

static uint32_t get_u32(const uint8_t* p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int write_all(int fd, const void* data, size_t size, off_t offset)
{
    const char* p = data;
    while (size > 0) {
        ssize_t n = offset >= 0 ? pwrite(fd, p, size, offset) : write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -EIO;
        p += n;
        size -= (size_t)n;
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

static int write_wave_header(vlkfile_t* v)
{
    uint8_t h[WAVE_HEADER_BYTES];
    uint32_t data = v->data_bytes > UINT32_MAX - 36 ? UINT32_MAX - 36 : (uint32_t)v->data_bytes;
    memcpy(h, "RIFF", 4);
    put_u32(h + 4, 36 + data);
    memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);
    put_u16(h + 22, (uint16_t)v->channels);
    put_u32(h + 24, v->rate);
    put_u32(h + 28, v->rate * v->channels * SAMPLE_BYTES);
    put_u16(h + 32, (uint16_t)(v->channels * SAMPLE_BYTES));
    put_u16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    put_u32(h + 40, data);
    return write_all(v->file, h, sizeof(h), 0);
}

/* Positions a WAV file at its samples after checking their format; a raw file stays at its start. */
static int open_capture_file(vlkfile_t* v, const char* path)
{
    uint8_t head[12], chunk[8], fmt[16];
    int have_fmt = 0;
    off_t size;
    v->file = open(path, O_RDONLY | O_CLOEXEC);
    if (v->file < 0) {
        SNDERR("vlkfile: cannot read %s", path);
        return -errno;
    }
    size = lseek(v->file, 0, SEEK_END);
    lseek(v->file, 0, SEEK_SET);
    v->remaining = size > 0 ? (uint64_t)size : 0;
    if (read(v->file, head, sizeof(head)) != (ssize_t)sizeof(head) || memcmp(head, "RIFF", 4) != 0 ||
        memcmp(head + 8, "WAVE", 4) != 0) {
        lseek(v->file, 0, SEEK_SET);
        return 0;
    }
    while (read(v->file, chunk, sizeof(chunk)) == (ssize_t)sizeof(chunk)) {
        uint32_t length = get_u32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0 && length >= sizeof(fmt)) {
            if (read(v->file, fmt, sizeof(fmt)) != (ssize_t)sizeof(fmt))
                break;
            if (fmt[0] != 1 || fmt[1] != 0 || fmt[2] != v->channels || fmt[3] != 0 || get_u32(fmt + 4) != v->rate ||
                fmt[14] != 16) {
                SNDERR("vlkfile: %s is not %u-channel 16-bit PCM at %u Hz", path, v->channels, v->rate);
                return -EINVAL;
            }
            have_fmt = 1;
            length -= sizeof(fmt);
        } else if (memcmp(chunk, "data", 4) == 0 && have_fmt) {
            v->remaining = length;
            return 0;
        }
        if (lseek(v->file, (off_t)length + (length & 1), SEEK_CUR) < 0)
            break;
    }
    SNDERR("vlkfile: %s has no samples", path);
    return -EINVAL;
}

static uint64_t elapsed_frames(const vlkfile_t* v)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t ns = (int64_t)(now.tv_sec - v->start.tv_sec) * 1000000000 + (now.tv_nsec - v->start.tv_nsec);
    return ns > 0 ? (uint64_t)ns * v->rate / 1000000000 : 0;
}

static int vlkfile_start(snd_pcm_ioplug_t* io)
{
    vlkfile_t* v = io->private_data;
    uint64_t period_ns = (uint64_t)io->period_size * 1000000000 / v->rate;
    struct itimerspec tick = {{(time_t)(period_ns / 1000000000), (long)(period_ns % 1000000000)},
                              {(time_t)(period_ns / 1000000000), (long)(period_ns % 1000000000)}};
    clock_gettime(CLOCK_MONOTONIC, &v->start);
    return timerfd_settime(v->timer, 0, &tick, NULL) < 0 ? -errno : 0;
}

static int vlkfile_stop(snd_pcm_ioplug_t* io)
{
    vlkfile_t* v = io->private_data;
    struct itimerspec off;
    memset(&off, 0, sizeof(off));
    timerfd_settime(v->timer, 0, &off, NULL);
    if (io->stream == SND_PCM_STREAM_PLAYBACK)
        write_wave_header(v);
    return 0;
}

static snd_pcm_sframes_t vlkfile_pointer(snd_pcm_ioplug_t* io)
{
    vlkfile_t* v = io->private_data;
    struct stat file;
    if (io->state == SND_PCM_STATE_RUNNING || io->state == SND_PCM_STATE_DRAINING) {
        uint64_t now = elapsed_frames(v);
        /* Removing the file pulls the card out: the stream stops as an unplugged one does. */
        if (fstat(v->file, &file) == 0 && file.st_nlink == 0) {
            snd_pcm_ioplug_set_state(io, SND_PCM_STATE_DISCONNECTED);
            return (snd_pcm_sframes_t)(v->hw % v->boundary);
        }
        if (io->stream == SND_PCM_STREAM_PLAYBACK) {
            /* A sound card that has played everything it was given has underrun. */
            if (now > v->transferred) {
                if (io->state == SND_PCM_STATE_RUNNING)
                    return -EPIPE;
                now = v->transferred;
            }
        } else if (now > v->transferred + io->buffer_size) {
            return -EPIPE;
        }
        v->hw = now;
    }
    return (snd_pcm_sframes_t)(v->hw % v->boundary);
}

static snd_pcm_sframes_t vlkfile_transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                          snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
{
    vlkfile_t* v = io->private_data;
    char* buf = (char*)areas->addr + (areas->first + areas->step * offset) / 8;
    size_t bytes = size * v->channels * SAMPLE_BYTES;
    if (io->stream == SND_PCM_STREAM_PLAYBACK) {
        if (write_all(v->file, buf, bytes, -1) < 0)
            return -EIO;
        v->data_bytes += bytes;
    } else {
        size_t done = 0;
        while (done < bytes && v->remaining > 0) {
            size_t want = bytes - done < v->remaining ? bytes - done : (size_t)v->remaining;
            ssize_t n = read(v->file, buf + done, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                v->remaining = 0;
                break;
            }
            done += (size_t)n;
            v->remaining -= (uint64_t)n;
        }
        memset(buf + done, 0, bytes - done);
    }
    v->transferred += size;
    return (snd_pcm_sframes_t)size;
}

static int vlkfile_prepare(snd_pcm_ioplug_t* io)
{
    vlkfile_t* v = io->private_data;
    v->transferred = 0;
    v->hw = 0;
    return 0;
}

static int vlkfile_sw_params(snd_pcm_ioplug_t* io, snd_pcm_sw_params_t* params)
{
    vlkfile_t* v = io->private_data;
    return snd_pcm_sw_params_get_boundary(params, &v->boundary);
}

static int vlkfile_poll_revents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds, unsigned short* revents)
{
    vlkfile_t* v = io->private_data;
    uint64_t ticks;
    *revents = 0;
    if (nfds == 1 && (pfd->revents & POLLIN)) {
        if (read(v->timer, &ticks, sizeof(ticks)) < 0 && errno != EAGAIN)
            return -errno;
        *revents = io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN;
    }
    return io->state == SND_PCM_STATE_DISCONNECTED ? -ENODEV : 0;
}

static int vlkfile_close(snd_pcm_ioplug_t* io)
{
    vlkfile_t* v = io->private_data;
    if (io->stream == SND_PCM_STREAM_PLAYBACK)
        write_wave_header(v);
    close(v->file);
    close(v->timer);
    free(v);
    return 0;
}

static const snd_pcm_ioplug_callback_t vlkfile_callback = {
    .start = vlkfile_start,
    .stop = vlkfile_stop,
    .pointer = vlkfile_pointer,
    .transfer = vlkfile_transfer,
    .prepare = vlkfile_prepare,
    .sw_params = vlkfile_sw_params,
    .poll_revents = vlkfile_poll_revents,
    .close = vlkfile_close,
};

static int set_constraints(snd_pcm_ioplug_t* io, unsigned int rate, unsigned int channels)
{
    static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED, SND_PCM_ACCESS_MMAP_INTERLEAVED};
    static const unsigned int format[] = {SND_PCM_FORMAT_S16_LE};
    int err;
    if ((err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 2, access)) < 0 ||
        (err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, format)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, channels, channels)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, rate, rate)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 64 * 1024)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 1024 * 1024)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024)) < 0)
        return err;
    return 0;
}

SND_PCM_PLUGIN_DEFINE_FUNC(vlkfile)
{
    snd_config_iterator_t i, next;
    const char *infile = NULL, *outfile = NULL;
    long rate = 16000, channels = 1;
    vlkfile_t* v;
    int err;

    snd_config_for_each(i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0 || strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 ||
            strcmp(id, "hint") == 0)
            continue;
        if (strcmp(id, "infile") == 0 && snd_config_get_string(n, &infile) >= 0)
            continue;
        if (strcmp(id, "outfile") == 0 && snd_config_get_string(n, &outfile) >= 0)
            continue;
        if (strcmp(id, "rate") == 0 && snd_config_get_integer(n, &rate) >= 0 && rate > 0)
            continue;
        if (strcmp(id, "channels") == 0 && snd_config_get_integer(n, &channels) >= 0 && channels >= 1 &&
            channels <= 2)
            continue;
        SNDERR("vlkfile: unknown or bad field %s", id);
        return -EINVAL;
    }
    if (stream == SND_PCM_STREAM_PLAYBACK ? !outfile : !infile) {
        SNDERR("vlkfile: no %s for this direction", stream == SND_PCM_STREAM_PLAYBACK ? "outfile" : "infile");
        return -EINVAL;
    }

    v = calloc(1, sizeof(*v));
    if (!v)
        return -ENOMEM;
    v->file = -1;
    v->rate = (unsigned int)rate;
    v->channels = (unsigned int)channels;
    v->boundary = 1; /* until the software parameters name the real one; the position is 0 till then */
    v->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (v->timer < 0) {
        err = -errno;
        free(v);
        return err;
    }
    if (stream == SND_PCM_STREAM_PLAYBACK) {
        v->file = open(outfile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        err = v->file < 0 ? -errno : write_wave_header(v);
        if (err == 0 && lseek(v->file, WAVE_HEADER_BYTES, SEEK_SET) < 0)
            err = -errno;
        if (err < 0)
            SNDERR("vlkfile: cannot write %s", outfile);
    } else {
        err = open_capture_file(v, infile);
    }
    if (err < 0)
        goto fail;

    v->io.version = SND_PCM_IOPLUG_VERSION;
    v->io.name = "vlkchat paced file PCM";
    v->io.callback = &vlkfile_callback;
    v->io.private_data = v;
    v->io.poll_fd = v->timer;
    v->io.poll_events = POLLIN;
    v->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
    err = snd_pcm_ioplug_create(&v->io, name, stream, mode);
    if (err < 0)
        goto fail;
    err = set_constraints(&v->io, v->rate, v->channels);
    if (err < 0) {
        snd_pcm_ioplug_delete(&v->io);
        return err;
    }
    *pcmp = v->io.pcm;
    return 0;

fail:
    if (v->file >= 0)
        close(v->file);
    close(v->timer);
    free(v);
    return err;
}

SND_PCM_PLUGIN_SYMBOL(vlkfile);
