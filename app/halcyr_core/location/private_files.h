#pragma once

#include <QString>

class QFileDevice;

// Folders and files only their owner may open: folders rwx------ (0700), files rw-------
// (0600). On Windows these do nothing: the user's own data folder already keeps them private.
namespace private_files {

// Creates `folder` and the missing folders on its way, each created one and `folder` itself
// narrowed to its owner. False when it cannot be created.
bool make_folder(const QString &folder);
// Creates `file` empty and private when it is missing, so that what is written to it later
// (SQLite, a QSaveFile) keeps its rights; narrows it as narrow() does when it exists. False
// when it cannot be created.
bool make_file(const QString &file);
// Gives an open file (a QSaveFile before it is written) its owner's rights only. False on
// failure.
bool make_private(QFileDevice &file);
// Narrows `path`, a folder with everything in it or a file, to its owner: the group's and
// the others' rights go, the owner's stay. Nothing for a missing path; links are not followed.
void narrow(const QString &path);

} // namespace private_files
