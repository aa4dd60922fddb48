#pragma once

#include "audio/audio_manager.h"
#include "reports/exporter.h"
#include "scan/workspace.h"

// What the window's tabs share, owned by the window and handed to each tab by reference:
// the data folder's workspace, the window's sounds and the exporter of the tabs' texts.
class WindowContext : public Workspace
{
public:
    WindowContext(AudioManager &audio, const QString &database_path)
        : Workspace(database_path), m_audio(audio)
    {
    }

    AudioManager &audio() const { return m_audio; }
    const TextExporter &exporter() const { return m_exporter; }

private:
    AudioManager &m_audio;
    TextExporter m_exporter;
};
