#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Users and groups of the password and group databases, looked up through the file-system calls in use
// (FileSystemCalls), so that a test can make a look-up fail. Any thread.
namespace Accounts
{
struct Group
{
    std::string name;
    std::vector<std::string> members;
};

// None where there is no such entry or the look-up fails.
std::optional<std::string> userNameOf(uid_t user);
std::optional<Group> groupOf(gid_t group);

bool isUserOrRoot(uid_t owner);

// A group named as the user with no member but the user (the private group Debian gives every user): a
// folder only it may search or write is the user's alone. False where a look-up fails.
bool isPrivateGroupOfUser(gid_t group);
} // namespace Accounts
