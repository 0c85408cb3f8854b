#include "library/CrateKitDownloadManager.h"
#include "library/CrateKitWebRequest.h"
#include <gtest/gtest.h>

namespace
{
    struct LinkCase
    {
        const char* link;
        bool permitted;
    };

    class PermittedLinkTest : public ::testing::TestWithParam<LinkCase> {};
}

TEST_P (PermittedLinkTest, OnlyHttpsOrLoopbackHttpIsRequested)
{
    EXPECT_EQ (CrateKitWebRequest::isPermittedLink (juce::URL (GetParam().link)), GetParam().permitted) << GetParam().link;
}

INSTANTIATE_TEST_SUITE_P (Links, PermittedLinkTest, ::testing::Values (
    LinkCase { "https://cratekit.tinheron.com/api/spoolwick/v1/cratekits/catalog", true },
    LinkCase { "HTTPS://cdn.example.com:8443/packs/A.cratekit?token=1", true },
    LinkCase { "http://127.0.0.1:8080/A.cratekit", true },
    LinkCase { "http://127.1.2.3/A.cratekit", true },
    LinkCase { "http://localhost/A.cratekit", true },
    LinkCase { "http://[::1]:9000/A.cratekit", true },
    LinkCase { "http://cdn.example.com/A.cratekit", false },
    LinkCase { "http://127.0.0.1.example.com/A.cratekit", false },
    LinkCase { "http://localhost.example.com/A.cratekit", false },
    LinkCase { "http://127.1/A.cratekit", false },
    LinkCase { "http://localhost:80@example.com/A.cratekit", false },
    LinkCase { "https://user:secret@example.com/A.cratekit", false },
    LinkCase { "http://127.0.0.1:99999/A.cratekit", false },
    LinkCase { "http://127.0.0.1:/A.cratekit", false },
    LinkCase { "https:///A.cratekit", false },
    LinkCase { "https://exa mple.com/A.cratekit", false },
    LinkCase { "https://example.com\\@127.0.0.1/", false },
    LinkCase { "file:///etc/passwd", false },
    LinkCase { "ftp://example.com/A.cratekit", false },
    LinkCase { "/A.cratekit", false },
    LinkCase { "", false }));

TEST (CrateKitWebRequestTest, RedirectLocationsResolveAgainstTheCurrentAddress)
{
    const juce::String current { "https://cdn.example.com/packs/v2/A.cratekit?x=1" };
    EXPECT_EQ (CrateKitWebRequest::resolveLocation (current, "https://mirror.example.com/A.cratekit"), "https://mirror.example.com/A.cratekit");
    EXPECT_EQ (CrateKitWebRequest::resolveLocation (current, "//mirror.example.com/A.cratekit"), "https://mirror.example.com/A.cratekit");
    EXPECT_EQ (CrateKitWebRequest::resolveLocation (current, "/other/B.cratekit"), "https://cdn.example.com/other/B.cratekit");
    EXPECT_EQ (CrateKitWebRequest::resolveLocation (current, "B.cratekit"), "https://cdn.example.com/packs/v2/B.cratekit");
    EXPECT_EQ (CrateKitWebRequest::resolveLocation ("http://127.0.0.1:8080", "next"), "http://127.0.0.1:8080/next");
}

TEST (CrateKitWebRequestTest, ErrorTextsFollowTheStatus)
{
    const juce::String what { "the Cratekit catalog" };
    const auto unreachable = "Unable to reach the Cratekit catalog. Check your Internet connection or firewall settings, then try again.";
    EXPECT_EQ (CrateKitDownloadManager::describeHttpError (what, 0), unreachable);
    EXPECT_EQ (CrateKitDownloadManager::describeHttpError (what, -1), unreachable);
    EXPECT_EQ (CrateKitDownloadManager::describeHttpError (what, 404), "Unable to load the Cratekit catalog (HTTP status 404).");
    EXPECT_EQ (CrateKitDownloadManager::describeHttpError (what, 302), "Unable to load the Cratekit catalog (HTTP status 302).");
    EXPECT_EQ (CrateKitDownloadManager::describeHttpError (what, 503),
               "the Cratekit catalog is temporarily unavailable (server error 503). Please try again later.");
}
