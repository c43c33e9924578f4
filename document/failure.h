// document/failure.h - a failure on its way to the user: why it happened and
// what it is about. Readers and builders leave their reason in the thread's
// last error; from the document up it travels as this record, and becomes
// text in one place, FailureText, for the window and the command line alike.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// How an operation that may ask the user ended: a cancel is no failure.
enum OUTCOME {
    OUTCOME_DONE,
    OUTCOME_CANCELLED,
    OUTCOME_FAILED,
};

// What a failure is about, and so how it is named.
enum SUBJECTKIND {
    SUBJECT_NONE,
    SUBJECT_FILE,    // a file read: by its title, by its path where another file of the command shares the title
    SUBJECT_ITEM,    // an item of the list, by its title
    SUBJECT_TARGET,  // a file to be written, by its full path
    SUBJECT_TEXT,    // an argument of the command line, as typed
};

struct FAILURE {
    // The string that tells it: %1 names the subject, %2 is the reason's text,
    // %3 the detail. 0: the reason's text alone, whole.
    UINT message = 0;
    SUBJECTKIND subjectKind = SUBJECT_NONE;
    std::wstring subject;  // the path, the title or the argument
    DWORD reason = 0;      // a system error code, or a string id negated; 0 for none
    std::wstring detail;   // a count, or an option with its value
    size_t item = SIZE_MAX;  // with SUBJECT_ITEM: the item's index in its document
};

// The reason alone: the system's text, or the program's own.
FAILURE ReasonFailure(DWORD reason);

// `message` about `subject`, with an optional reason.
FAILURE SubjectFailure(UINT message, SUBJECTKIND kind, const std::wstring& subject, DWORD reason = 0);

// What an item of a document can't be made into, named by its title: "“title”：reason".
FAILURE ItemFailure(const std::wstring& title, DWORD reason);

// The thread's last error, or running out of memory when the failing call left none.
DWORD LastErrorOrNoMemory();

// The text of a reason: the system's for its codes, the string's for a negated
// string id, else the number itself. `whole` keeps the line break system texts end in.
std::wstring ReasonText(DWORD reason, bool whole = false);

// The failure as the user reads it. `batch` holds the files of one command
// (an Add, a drop, the command line): files that share a title among them are
// named by their paths.
std::wstring FailureText(const FAILURE& failure, const std::vector<std::wstring>& batch = {});
