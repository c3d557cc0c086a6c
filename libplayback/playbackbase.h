// Recording and replay of everything that drives a frame.
//
// Every object whose state is recorded is a PlaybackBase and therefore listed
// in PointerRegistry<PlaybackBase> while it lives; the playback manager visits
// those objects in registry order. The replay file holds a 16-byte magic, the
// object count, one header block per object, one frame per frame (the frame
// time and each object's frame block) and, when recording was stopped
// properly, a 16-byte trailer. Every field is little-endian.
#pragma once

#include "libutil/libutil.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Playback type at the start of a header block; controllers are the only kind.
enum
{
    XPB_Controller = 1
};

// Sizes of the fixed parts of the replay file, in bytes.
enum
{
    REPLAY_MAGIC_SIZE = 16,
    REPLAY_TRAILER_SIZE = 16
};

extern const unsigned char g_aReplayMagic[REPLAY_MAGIC_SIZE];
extern const unsigned char g_aReplayTrailer[REPLAY_TRAILER_SIZE];

class PlaybackBase : public PointerRegistry<PlaybackBase>
{
public:
    PlaybackBase() : PointerRegistry<PlaybackBase>(this) {}
    virtual ~PlaybackBase() {}

    // Per-frame step: before writing while recording, after reading in replay.
    virtual void Update() = 0;
    // Writes the header block, beginning with the playback type.
    virtual bool WriteHeader(FILE* pFile) = 0;
    // Reads the header block that follows the playback type.
    virtual bool ReadHeader(FILE* pFile) = 0;
    virtual bool WriteFrame(FILE* pFile) = 0;
    virtual bool ReadFrame(FILE* pFile) = 0;

    // Bytes of this object's frame block, so that the manager can tell a
    // whole frame from one cut short before reading any of it.
    virtual int32_t GetFrameSize() const { return 0; }
    // The recorded frames have run out: come to rest.
    virtual void OnReplayEnded() {}
};

class PlaybackManager
{
public:
    PlaybackManager() = default;
    ~PlaybackManager();

    PlaybackManager(const PlaybackManager&) = delete;
    PlaybackManager& operator=(const PlaybackManager&) = delete;

    // Opens the file, replacing it, and writes the magic and every object's
    // header. False (with one line on stderr) if the file cannot be opened
    // or the header cannot be written.
    bool StartRecording(const char* pName);
    // Writes the trailer and closes the file; false if no file was open or
    // the trailer could not be written (the file then ends at its last whole
    // frame, as after a failed frame).
    bool StopRecording();
    // Opens a recording and makes one replay controller per object header,
    // pointing g_pController at the last. A file that is not a sound
    // recording gives one line on stderr and false, with no file left open
    // and no controller made.
    bool StartReplay(const char* pName);
    // Closes the file without a trailer, if one is open.
    bool Close();
    // Writes or reads one frame. A frame that cannot be written ends the
    // recording with one line on stderr; the file keeps every whole frame
    // written before it and replays as a recording never stopped.
    void Update();
    // Deletes every registered playback object.
    void DeleteAll();

    bool IsRecording() const { return m_bRecording; }
    bool IsFileOpen() const { return m_pFile != nullptr; }
    bool IsReplayFinished() const { return m_bReplayFinished; }

    // Where the replay says why it ended: standard output, where the program
    // shows it, unless a tool whose standard output is its report gives
    // another stream.
    void SetReplayNotices(FILE* pOut) { m_pNotices = pOut; }

private:
    bool FailReplay(const std::string& reason);
    void UpdateRecording();
    // A write failed (error is its errno): says so on stderr, closes the file
    // and cuts it back to the last whole frame; recording ends there.
    void FailRecording(int error);
    void UpdateReplay();
    // Ends the replay: says why (no more frames, or a damaged frame) and lets
    // every action go.
    void FinishReplay(const char* pDamage = nullptr);

    bool m_bRecording = false;
    FILE* m_pFile = nullptr;
    std::string m_Name;
    // Offset where the frames of the open replay end: the trailer, or the end
    // of a recording that was never stopped.
    long m_nFramesEnd = 0;
    bool m_bReplayFinished = false;
    FILE* m_pNotices = stdout;
    long m_nReplayFrame = 0; // frames replayed so far
    // While recording: where the frames begin, and the bytes of one frame.
    long m_nFramesStart = 0;
    int64_t m_nRecordFrameSize = 0;
};

PlaybackManager* GetPlayback();

// Frame time in seconds: set by the shell from the frame timer while
// recording, read from the file during replay.
extern float g_fFrameTime;
