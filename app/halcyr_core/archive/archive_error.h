#pragma once

#include <stdexcept>
#include <string>

// The archive could not be written or read; the message is meant for the user.
class ArchiveError : public std::runtime_error
{
public:
    explicit ArchiveError(const std::string &message) : std::runtime_error(message) { }
};
