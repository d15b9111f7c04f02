/*
 * Builds the PowerShell text that removes or replaces the launcher's firewall rule. The program
 * path is embedded through singleQuoted, which doubles each character that PowerShell would take
 * as closing a single-quoted string.
 */
#include "firewall_rule.h"

#include "product.h"

namespace utility {
namespace firewall {

namespace {

bool isPowerShellQuote(wchar_t ch)
{
    // PowerShell closes a single-quoted string on any of these.
    return ch == L'\'' || ch == 0x2018 || ch == 0x2019 || ch == 0x201A || ch == 0x201B;
}

// `text` as a single-quoted PowerShell string.
std::wstring singleQuoted(const std::wstring& text)
{
    std::wstring quoted = L"'";
    // Each quote character is doubled as itself: C:\it's\app.exe becomes 'C:\it''s\app.exe'.
    for (wchar_t ch : text) {
        quoted += ch;
        if (isPowerShellQuote(ch))
            quoted += ch;
    }
    return quoted + L"'";
}

}  // namespace

std::wstring removeRuleCommand(const std::wstring& program)
{
    return std::wstring(L"Get-NetFirewallRule -DisplayName '") + product::kName +
           L"' -ErrorAction SilentlyContinue | Where-Object { ($_ | Get-NetFirewallApplicationFilter).Program -eq " +
           singleQuoted(program) + L" } | Remove-NetFirewallRule";
}

std::wstring replaceRuleCommand(const std::wstring& program)
{
    // Joined with ';' so the removal runs first and the new rule is the only one of that name for
    // this program.
    return removeRuleCommand(program) + L"; New-NetFirewallRule -DisplayName \"" + product::kName +
           L"\" -Direction Inbound -Program " + singleQuoted(program) + L" -RemoteAddress LocalSubnet -Action Allow";
}

}  // namespace firewall
}  // namespace utility
