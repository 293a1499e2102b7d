// Helpers of the engine tests for errors: the message an action raises, and a part of a text.
#pragma once

#include <exception>
#include <functional>
#include <string>

// The message of the exception that Action throws; "(no error)" when it throws none.
inline std::string MessageOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const std::exception& E) {
        return E.what();
    }
    return "(no error)";
}

inline bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}
