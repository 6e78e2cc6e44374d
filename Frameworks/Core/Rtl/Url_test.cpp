#include "Frameworks/Core/Rtl/Url.h"

#include <gtest/gtest.h>

namespace Vek {
namespace {

struct UrlCase {
    const char* Text;
    std::uint8_t Scheme;
    const char* Host;
    std::uint16_t Port;
    const char* Resource;
    const char* Path;
    const char* Document;
    const char* UserName;
    const char* Password;
};

TEST(Url, ParsesSchemeAuthorityAndResource)
{
    const UrlCase cases[] = {
        {"HTTP://fw.example.net:8080/dir/sub/file.bin", 1, "fw.example.net", 8080, "dir/sub/file.bin", "dir/sub",
         "file.bin", "", ""},
        {"ftp://files.example.net/image.bin", 2, "files.example.net", 21, "image.bin", "", "image.bin", "", ""},
        {"http://host", 1, "host", 80, "", "", "", "", ""},
        {"   Ftp://host:1", 2, "host", 1, "", "", "", "", ""},
        {"http://host:65535/", 1, "host", 65535, "", "", "", "", ""},
        {"http://host/dir/", 1, "host", 80, "dir/", "dir", "", "", ""},
        {"ftp://user:secret@host:2121/a/b", 2, "host", 2121, "a/b", "a", "b", "user", "secret"},
        {"ftp://user@host/f", 2, "host", 21, "f", "", "f", "user", ""},
        {"ftp://user:@host", 2, "host", 21, "", "", "", "user", ""},
        {"ftp://user:p:w@host", 2, "host", 21, "", "", "", "user", "p:w"},
        // The authority ends at the first "/" or "@"; an "@" after a "/" is resource.
        {"http://host/a@b", 1, "host", 80, "a@b", "", "a@b", "", ""},
        {"http://host:080//x", 1, "host", 80, "/x", "", "x", "", ""},
        {"http://хост.рф/файл", 1, "хост.рф", 80, "файл", "", "файл", "", ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TVfcUrl url;
        ASSERT_TRUE(TVfcUrl::Parse(c.Text, url));
        EXPECT_EQ(url.Text, c.Text);
        EXPECT_EQ(url.Scheme, c.Scheme);
        EXPECT_EQ(url.Host, c.Host);
        EXPECT_EQ(url.Port, c.Port);
        EXPECT_EQ(url.Resource, c.Resource);
        EXPECT_EQ(url.Path, c.Path);
        EXPECT_EQ(url.Document, c.Document);
        EXPECT_EQ(url.UserName, c.UserName);
        EXPECT_EQ(url.Password, c.Password);
    }
}

TEST(Url, RejectsBadTexts)
{
    const char* texts[] = {
        "", "   ", "host/file", "https://host", "http:/host", "http://", "http://:80/x", "http://user@",
        "http://user@:21", "http://host:0", "http://host:65536", "http://host:", "http://host:8o", "http://host:+80",
        "http://host: 80", "http://host:99999999999999999999/", "mailto://host",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TVfcUrl url;
        url.Host = "stale";
        url.Port = 1234;
        EXPECT_FALSE(TVfcUrl::Parse(text, url));
        EXPECT_EQ(url.Text, text);
        EXPECT_EQ(url.Resource, "");
    }
}

TEST(Url, FieldsReadBeforeAFailureStay)
{
    TVfcUrl url;
    url.Resource = "stale";
    EXPECT_FALSE(TVfcUrl::Parse("ftp://me:pw@host:70000/x", url));
    EXPECT_EQ(url.Scheme, TVfcUrl::SchemeFtp);
    EXPECT_EQ(url.UserName, "me");
    EXPECT_EQ(url.Password, "pw");
    EXPECT_EQ(url.Host, "host");
    EXPECT_EQ(url.Resource, "");
}

} // namespace
} // namespace Vek
