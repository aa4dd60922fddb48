#include "location/data_location.h"

#include "location/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#ifdef Q_OS_WIN
#include <QStandardPaths>
#endif

#include <stdexcept>

namespace {

const QString PORTABLE_MARKER = QStringLiteral("portable");

QString user_data_folder(const DataLocation::Inputs &inputs)
{
#ifdef Q_OS_WIN
    if (inputs.local_app_data.isEmpty())
        throw std::runtime_error("le dossier LOCALAPPDATA de l'utilisateur est inconnu");
    return QDir::cleanPath(QDir(inputs.local_app_data).filePath(QStringLiteral("Ombrelis Pro")));
#else
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base-directory rules say.
    QString base = inputs.xdg_data_home;
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        if (inputs.home.isEmpty())
            throw std::runtime_error("le dossier personnel de l'utilisateur est inconnu");
        base = QDir(inputs.home).filePath(QStringLiteral(".local/share"));
    }
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("ombrelis-pro")));
#endif
}

} // namespace

DataLocation::Inputs DataLocation::Inputs::from_process()
{
    Inputs inputs;
    inputs.executable_dir = QCoreApplication::applicationDirPath();
    inputs.xdg_data_home = qEnvironmentVariable("XDG_DATA_HOME");
    inputs.home = QDir::homePath();
#ifdef Q_OS_WIN
    inputs.local_app_data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    return inputs;
}

DataLocation::DataLocation(const Inputs &inputs) : m_layout(layout_of(inputs.executable_dir))
{
    if (m_layout == Layout::Installed)
        m_data_folder = user_data_folder(inputs);
}

DataLocation::Layout DataLocation::layout_of(const QString &executable_dir)
{
    if (QFileInfo::exists(QDir(executable_dir).filePath(PORTABLE_MARKER)))
        return Layout::Portable;
    if (QFileInfo(shared_data_dir(executable_dir)).isDir())
        return Layout::Installed;
    return Layout::BuildTree;
}

QString DataLocation::shared_data_dir(const QString &executable_dir)
{
    return QDir::cleanPath(
        QDir(executable_dir).filePath(QStringLiteral(OMBRELIS_BIN_TO_SHARED_DATA)));
}

void DataLocation::apply() const
{
    if (m_layout != Layout::Installed)
        return;
    const QString native = QDir::toNativeSeparators(m_data_folder);
    if (!private_files::make_folder(m_data_folder))
        throw std::runtime_error(QStringLiteral("impossible de créer le dossier de données %1")
                                     .arg(native)
                                     .toStdString());
    if (!QDir::setCurrent(m_data_folder))
        throw std::runtime_error(QStringLiteral("impossible d'entrer dans le dossier de données %1")
                                     .arg(native)
                                     .toStdString());
}
