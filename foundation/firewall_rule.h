// The PowerShell commands for the inbound firewall rule an installation adds
// for its launcher: display name product::kName, for that one program. The
// installer replaces the rule (New-NetFirewallRule adds another rule each
// time it runs), the uninstaller removes it; both build the command here.
//
// The program's path goes into a single-quoted PowerShell string with every
// quote character that would end it doubled. powershell.exe's command-line
// parsing strips double quotes, so the commands rely on none (the new rule's
// name keeps the ones it always had; stripped, they leave the bare word).
#pragma once

#include <string>

namespace utility {
namespace firewall {

// Removes the rules named product::kName whose program is `program`; rules of
// that name for another program stay. No rule at all is no error.
std::wstring removeRuleCommand(const std::wstring& program);

// Removes them as removeRuleCommand does, then adds the one inbound rule that
// lets `program` take connections from the local subnet.
std::wstring replaceRuleCommand(const std::wstring& program);

}  // namespace firewall
}  // namespace utility
