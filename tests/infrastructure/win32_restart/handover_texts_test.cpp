/*
 * Pins down the texts that pass between a running process and the installer or relaunch script
 * that follows it: switches, exit codes, event names and environment values. Most checks compare
 * the results of plain functions; one creates a real named event and signals it.
 */
#include <gtest/gtest.h>

#include "infrastructure/win32_restart/installer_handover.hpp"
#include "infrastructure/win32_restart/packaged_relaunch.hpp"
#include "platform/events/named_event.hpp"

namespace tesk::infrastructure::win32_restart {
namespace {

TEST(InstallerHandover, SwitchesAndExitTexts) {
    EXPECT_EQ(installer_arguments(4242, "0.2.13", "0.2.14"),
              (std::vector<std::string>{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/NOCLOSEAPPLICATIONS",
                                        "/TESKPID=4242", "/TESKFROM=0.2.13", "/TESKTARGET=0.2.14"}));
    // Small codes are shown in decimal and those with the top bit set as eight hex digits, the
    // usual notation for HRESULT and NTSTATUS values. 0x7FFFFFFF, the largest without that bit,
    // still gives 2147483647.
    EXPECT_EQ(installer_exit_text(1), "exit code: 1");
    EXPECT_EQ(installer_exit_text(0x7FFFFFFF), "exit code: 2147483647");
    EXPECT_EQ(installer_exit_text(0x80070005), "0x80070005");
    EXPECT_EQ(installer_exit_text(0xC000013A), "0xc000013a");
    EXPECT_EQ(restart_event_name(12), "Local\\TeskRestart-12");
    EXPECT_EQ(first_frame_event_name(12), "Local\\TeskFirstFrame-12");
}

TEST(InstallerHandover, SignalFirstFrameOpensButNeverCreates) {
    // Using this process's own id keeps the event name apart from those of other running
    // processes.
    const std::uint32_t pid = current_process_id();
    EXPECT_FALSE(signal_first_frame(pid));
    // Nothing was created by the attempt: the name is still free.
    auto created = platform::NamedEvent::create(first_frame_event_name(pid));
    // Two layers are checked: the call itself must succeed, and it must also yield an event.
    ASSERT_TRUE(created && created->has_value());
    EXPECT_TRUE(signal_first_frame(pid));
    auto waited = (*created)->wait(1000);
    ASSERT_TRUE(waited);
    EXPECT_TRUE(*waited);
}

TEST(PackagedRelaunch, CommandIsDataAndTheScriptTakesItsValuesFromTheEnvironment) {
    // The exact length makes any insertion or deletion in the script fail here, even one that
    // leaves the pieces below intact.
    EXPECT_EQ(relaunch_script().size(), 274u);
    for (const char* piece : {"$ErrorActionPreference='Stop'", "Get-Process -Id ([int]$env:TESK_RESTART_PID)",
                              "-ErrorAction SilentlyContinue", "Wait-Process -InputObject $p -Timeout 30",
                              "Start-Process -FilePath $env:TESK_RESTART_EXPLORER",
                              "'shell:AppsFolder\\'+$env:TESK_RESTART_AUMID"}) {
        EXPECT_NE(relaunch_script().find(piece), std::string_view::npos) << piece;
    }
    const auto command = relaunch_command("C:/Windows/System32", "C:/Windows", 77, "Fam_x!Tesk");
    // PowerShell parses the text after -Command as code. The script is therefore constant, and the
    // process id, folder and application id travel as environment variables, which it reads as
    // plain strings.
    EXPECT_EQ(command.arguments, (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command",
                                                           std::string(relaunch_script())}));
    EXPECT_EQ(command.environment[0], (std::pair<std::string, std::string>{"TESK_RESTART_PID", "77"}));
    EXPECT_EQ(command.arguments[3].find("Fam_x"), std::string::npos) << "no value is spliced into the script";
}

TEST(PackagedRelaunch, PlainApplicationIds) {
    for (const char* plain : {"", "Tesk_8wekyb3d8bbwe!Tesk", "a.b-c_d!E9"}) EXPECT_TRUE(is_plain_aumid(plain)) << plain;
    // A space, a semicolon, a non-ASCII letter, a quote and a dollar sign each disqualify an id.
    // The accepted ones above show letters, digits, dots, hyphens, underscores and the exclamation
    // mark.
    for (const char* odd : {"Tesk family!Tesk", "Tesk;calc!Tesk", "T\xc3\xa9sk!Tesk", "a'b", "a$b"}) {
        EXPECT_FALSE(is_plain_aumid(odd)) << odd;
    }
    EXPECT_EQ(application_user_model_id("Fam_x"), "Fam_x!Tesk");
}

}  // namespace
}  // namespace tesk::infrastructure::win32_restart
