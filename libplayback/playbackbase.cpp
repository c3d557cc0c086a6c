// The playback manager: the replay file's magic, object headers, frames and
// trailer, and the end of a replay.
//
// During replay the frames end at the trailer, or at the end of the file if
// recording was never stopped. A frame is read only when all of it is there,
// so neither the trailer nor a frame cut short is ever taken for frame data.
#include "libplayback/playbackbase.h"

#include "libplayback/gamecontroller.h"
#include "libplayback/replaybytes.h"
#include "libutil/quote.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace ReplayBytes;

const unsigned char g_aReplayMagic[REPLAY_MAGIC_SIZE] = {'P', 'L', 'A', 'Y', 'B', 'A', 'C', 'K',
                                                         0,   0,   0,   1,   0,   0,   0,   1};
const unsigned char g_aReplayTrailer[REPLAY_TRAILER_SIZE] = {'P', 'L', 'A', 'Y', 'B', 'A', 'C', 'K',
                                                             ' ', 'S', 'O', 'R', 'T', 'E', 'D', 0};

float g_fFrameTime = 0.0f;

namespace
{
    // Smallest object header block: its type and three empty action counts.
    const long MIN_OBJECT_HEADER_SIZE = 16;

    using Registry = PointerRegistry<PlaybackBase>;
}

PlaybackManager* GetPlayback()
{
    static PlaybackManager s_Playback;
    return &s_Playback;
}

PlaybackManager::~PlaybackManager() { Close(); }

bool PlaybackManager::StartRecording(const char* pName)
{
    assert(pName);
    Close();
    m_bRecording = true;
    m_bReplayFinished = false;
    m_Name = pName;

    m_pFile = std::fopen(pName, "wb");
    if (!m_pFile)
    {
        std::fprintf(stderr, "Cannot record to %s: %s\n", QuoteText(pName).c_str(), std::strerror(errno));
        return false;
    }

    bool bWritten = std::fwrite(g_aReplayMagic, sizeof g_aReplayMagic, 1, m_pFile) == 1;
    bWritten = WriteInt32(m_pFile, int32_t(Registry::Count())) && bWritten;
    m_nRecordFrameSize = 4;
    for (size_t i = 0; i < Registry::Count(); ++i)
    {
        bWritten = Registry::ms_Pointers[i]->WriteHeader(m_pFile) && bWritten;
        m_nRecordFrameSize += Registry::ms_Pointers[i]->GetFrameSize();
    }
    // The header goes to the file at once: a recording that cannot even hold
    // its header is refused here rather than lost later.
    if (!bWritten || std::fflush(m_pFile) != 0)
    {
        const int error = errno;
        std::fclose(m_pFile);
        m_pFile = nullptr;
        std::fprintf(stderr, "Cannot record to %s: %s\n", pName, std::strerror(error));
        return false;
    }
    m_nFramesStart = std::ftell(m_pFile);
    return true;
}

bool PlaybackManager::StopRecording()
{
    if (!m_pFile)
        return false;
    if (std::fwrite(g_aReplayTrailer, sizeof g_aReplayTrailer, 1, m_pFile) != 1 || std::fflush(m_pFile) != 0)
    {
        FailRecording(errno);
        return false;
    }
    const bool bClosed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    return bClosed;
}

// Buffered frames may have reached the file in part when a write failed, and
// the trailer is written only by a proper stop: the file is cut back to its
// last whole frame so that it still replays to there.
void PlaybackManager::FailRecording(int error)
{
    std::fclose(m_pFile);
    m_pFile = nullptr;

    long nKept = 0;
    struct stat info;
    if (::stat(m_Name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= m_nFramesStart &&
        m_nRecordFrameSize > 0)
    {
        nKept = long((info.st_size - m_nFramesStart) / m_nRecordFrameSize);
        const off_t nLength = off_t(m_nFramesStart) + off_t(nKept) * m_nRecordFrameSize;
        if (nLength != info.st_size && ::truncate(m_Name.c_str(), nLength) != 0)
            nKept = -1;
    }
    if (nKept >= 0)
        std::fprintf(stderr, "Recording to %s stopped: %s (the %ld whole frames written so far are kept)\n",
                     m_Name.c_str(), std::strerror(error), nKept);
    else
        std::fprintf(stderr, "Recording to %s stopped: %s (its last frame may be cut short)\n", m_Name.c_str(),
                     std::strerror(error));
    std::fflush(stderr);
}

bool PlaybackManager::Close()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    return true;
}

bool PlaybackManager::FailReplay(const std::string& reason)
{
    Close();
    std::fprintf(stderr, "Cannot replay %s: %s\n", QuoteText(m_Name).c_str(), reason.c_str());
    return false;
}

namespace
{
    // Where the frames of a replay of nSize bytes end: where the trailer of
    // a stopped recording begins, or else at the end of the file. Leaves the
    // file's position anywhere.
    long FindFramesEnd(FILE* pFile, long nSize)
    {
        unsigned char tail[REPLAY_TRAILER_SIZE];
        if (nSize >= REPLAY_MAGIC_SIZE + 4 + REPLAY_TRAILER_SIZE &&
            std::fseek(pFile, -long(REPLAY_TRAILER_SIZE), SEEK_END) == 0 &&
            std::fread(tail, sizeof tail, 1, pFile) == 1 && std::memcmp(tail, g_aReplayTrailer, sizeof tail) == 0)
            return nSize - REPLAY_TRAILER_SIZE;
        return nSize;
    }

    // Reads the magic and the object count from the start of the file;
    // empty, or why the file is no replay.
    std::string ReadPreamble(FILE* pFile, int32_t& nObjects)
    {
        unsigned char magic[REPLAY_MAGIC_SIZE];
        if (std::fread(magic, sizeof magic, 1, pFile) != 1)
            return "the file is too short to be a replay (header cut short)";
        if (std::memcmp(magic, g_aReplayMagic, sizeof magic) != 0)
            return "it does not begin with the replay magic \"PLAYBACK\" 00 00 00 01 00 00 00 01";
        if (!ReadInt32(pFile, nObjects))
            return "the object count is cut short";
        const long nLeft = BytesLeft(pFile);
        if (nObjects < 0 || int64_t(nObjects) * MIN_OBJECT_HEADER_SIZE > int64_t(nLeft))
            return "the object count " + std::to_string(nObjects) + " does not fit in the " + std::to_string(nLeft) +
                   " bytes that follow it";
        return std::string();
    }

    // One replay controller per object, sorted by address: replay controllers
    // go into the registry by address and frames are read in registry order,
    // so header blocks are handed out in that order too, and header i and
    // frame block i then meet in the same controller. Empty, or why not all
    // could be made (those made are in controllers all the same).
    std::string MakeControllers(int32_t nObjects, std::vector<GameController*>& controllers)
    {
        GameControllerFactory* pFactory = nObjects > 0 ? GameControllerFactory::GetInstance() : nullptr;
        std::string error;
        for (int32_t i = 0; i < nObjects && error.empty(); ++i)
        {
            GameController* pController = pFactory->CreateController(CONTROLLER_REPLAY);
            if (pController)
                controllers.push_back(pController);
            else
                error = "the controller factory made no replay controller";
        }
        std::sort(controllers.begin(), controllers.end(), std::less<GameController*>());
        return error;
    }

    // Reads every controller's header block, each after its playback type;
    // empty, or which object's block is wrong and how.
    std::string ReadHeaders(FILE* pFile, int32_t nObjects, const std::vector<GameController*>& controllers)
    {
        std::string error;
        for (size_t i = 0; i < controllers.size() && error.empty(); ++i)
        {
            const std::string object = "object " + std::to_string(i + 1) + " of " + std::to_string(nObjects) + ": ";
            int32_t nType = 0;
            if (!ReadInt32(pFile, nType))
                error = object + "the playback type is cut short";
            else if (nType != XPB_Controller)
                error = object + "playback type " + std::to_string(nType) + " is not a controller (" +
                        std::to_string(int(XPB_Controller)) + ")";
            else if (!controllers[i]->ReadHeader(pFile) && !controllers[i]->GetReadError().empty())
                error = object + controllers[i]->GetReadError();
        }
        return error;
    }
}

bool PlaybackManager::StartReplay(const char* pName)
{
    assert(pName);
    Close();
    m_bRecording = false;
    m_bReplayFinished = false;
    m_nReplayFrame = 0;
    m_Name = pName;

    m_pFile = std::fopen(pName, "rb");
    if (!m_pFile)
        return FailReplay(std::strerror(errno));
    const long nSize = BytesLeft(m_pFile);
    if (nSize < 0)
        return FailReplay("it is not a seekable file");
    // A stopped recording ends in the trailer; frames stop where it begins.
    m_nFramesEnd = FindFramesEnd(m_pFile, nSize);
    if (std::fseek(m_pFile, 0, SEEK_SET) != 0)
        return FailReplay(std::strerror(errno));

    int32_t nObjects = 0;
    const std::string preamble = ReadPreamble(m_pFile, nObjects);
    if (!preamble.empty())
        return FailReplay(preamble);

    std::vector<GameController*> controllers;
    std::string error = MakeControllers(nObjects, controllers);
    if (error.empty())
        error = ReadHeaders(m_pFile, nObjects, controllers);
    if (error.empty() && std::ftell(m_pFile) > m_nFramesEnd)
        error = "the object headers run into the trailer (header cut short)";
    if (!error.empty())
    {
        for (GameController* pController : controllers)
            delete pController;
        return FailReplay(error);
    }
    if (!controllers.empty())
        g_pController = controllers.back();
    return true;
}

void PlaybackManager::Update()
{
    if (!m_pFile)
        return;
    if (m_bRecording)
        UpdateRecording();
    else
        UpdateReplay();
}

void PlaybackManager::UpdateRecording()
{
    // The stream's error flag tells a failed write; the first failure's
    // errno is the reason (later calls may change it).
    int error = 0;
    errno = 0;
    if (!WriteFloat(m_pFile, g_fFrameTime))
        error = errno;
    for (size_t i = 0; i < Registry::Count(); ++i)
    {
        PlaybackBase* pObject = Registry::ms_Pointers[i];
        pObject->Update();
        errno = 0;
        if (!pObject->WriteFrame(m_pFile) && error == 0)
            error = errno;
    }
    if (std::ferror(m_pFile))
        FailRecording(error != 0 ? error : EIO);
}

namespace
{
    const float kMaxReplayFrameTime = 60.0f;
}

void PlaybackManager::UpdateReplay()
{
    if (m_bReplayFinished)
        return;

    int64_t nFrameSize = 4;
    for (size_t i = 0; i < Registry::Count(); ++i)
        nFrameSize += Registry::ms_Pointers[i]->GetFrameSize();
    const long nPosition = std::ftell(m_pFile);
    float fFrameTime = 0.0f;
    if (nPosition < 0 || int64_t(nPosition) + nFrameSize > int64_t(m_nFramesEnd) || !ReadFloat(m_pFile, fFrameTime))
    {
        FinishReplay();
        return;
    }

    // A recorded frame time is a timer delta: finite, not negative, and far
    // below a minute. Anything else is a damaged file, not a frame to move by.
    if (!(fFrameTime >= 0.0f && fFrameTime <= kMaxReplayFrameTime))
    {
        FinishReplay("its frame time is not a time");
        return;
    }
    const float fPreviousFrameTime = g_fFrameTime;
    g_fFrameTime = fFrameTime;
    for (size_t i = 0; i < Registry::Count(); ++i)
    {
        PlaybackBase* pObject = Registry::ms_Pointers[i];
        if (!pObject->ReadFrame(m_pFile))
        {
            g_fFrameTime = fPreviousFrameTime;
            FinishReplay("it holds values no controller can have");
            return;
        }
        pObject->Update();
    }
    ++m_nReplayFrame;
}

// Every action is let go so that nothing keeps moving once the input stops.
void PlaybackManager::FinishReplay(const char* pDamage)
{
    m_bReplayFinished = true;
    if (pDamage)
        std::fprintf(m_pNotices, "Replay stopped: frame %ld of %s is damaged (%s)\n", m_nReplayFrame + 1,
                     QuoteText(m_Name).c_str(), pDamage);
    else
        std::fprintf(m_pNotices, "Replay finished: no more recorded frames in %s\n", QuoteText(m_Name).c_str());
    std::fflush(m_pNotices);
    for (size_t i = 0; i < Registry::Count(); ++i)
        Registry::ms_Pointers[i]->OnReplayEnded();
}

void PlaybackManager::DeleteAll()
{
    while (Registry::Count() > 0)
        delete Registry::ms_Pointers.front();
}
