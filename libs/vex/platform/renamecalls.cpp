/*
 * Sends renames without replacement, and hard links, through a table of function pointers that
 * tests can swap. CurrentRenameCalls reads the atomic pointer. ReplacedRenameCalls points it at
 * its own copy while it lives and puts the previous pointer back when it ends, so nested
 * replacements must end in the reverse order of their making.
 */
#include "vex/platform/renamecalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>

namespace vex::platform {

namespace {

int SystemRenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to)
{
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

int SystemLink(int fromFolder, const char* from, int toFolder, const char* to)
{
    return ::linkat(fromFolder, from, toFolder, to, 0);
}

constexpr RenameCalls kSystemCalls{&SystemRenameNoReplace, &SystemLink};

// A job's thread may commit while a test's thread swaps the table.
std::atomic<const RenameCalls*> current{&kSystemCalls};

}  // namespace

const RenameCalls& CurrentRenameCalls()
{
    return *current.load();
}

// calls_ is declared before previous_, so it is filled before the exchange publishes its address.
ReplacedRenameCalls::ReplacedRenameCalls(const RenameCalls& calls)
    : calls_(calls), previous_(current.exchange(&calls_))
{}

ReplacedRenameCalls::~ReplacedRenameCalls()
{
    current.store(previous_);
}

}  // namespace vex::platform
