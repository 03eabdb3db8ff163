#pragma once

// How a shelf action fails. ShelfActionError carries the user-facing reason,
// already localised, which the shelf shows as its toast; ShelfActionCancelled
// ends an action whose job was cancelled (the toast reads "Cancelled"). Any
// other exception goes to the log; its toast names the file of a file-system
// error ("Couldn't read or write “<name>”") and reads "The action failed"
// otherwise.

#include <exception>
#include <string>

class ShelfActionError : public std::exception {
public:
    explicit ShelfActionError(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

class ShelfActionCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};
