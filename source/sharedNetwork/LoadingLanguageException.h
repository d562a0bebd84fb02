#pragma once
// Thrown by the text database's loaders when a language cannot be loaded; start-up shows its
// message and ends the program. The only exception that crosses subsystems.

#include <stdexcept>
#include <string>

class LoadingLanguageException : public std::runtime_error
{
public:
    explicit LoadingLanguageException(const std::string& message) : std::runtime_error(message) {}
};
