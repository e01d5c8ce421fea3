// Script files (byte-order marks, compiled closure streams), files, streams and blobs.
#include "ImageFixture.h"
#include "LibScriptFixture.h"

#include <filesystem>
#include <cstring>
#include <fstream>

using libtest::LibScript;

namespace {

// Fixture that gives each test a script VM from LibScript plus a scratch directory, and helpers to
// write files into it and to load and run them through the standard io library.
class SqStdIo : public LibScript {
protected:
    // The base SetUp runs first, so the VM exists before any file helper is used; each test then
    // gets its own directory, which TearDown deletes.
    void SetUp() override
    {
        LibScript::SetUp();
        dir = brelk::testing::makeTestDirectory();
    }
    // The directory is removed after the base teardown; passing an error_code makes a failed
    // delete leave files behind instead of throwing out of TearDown.
    void TearDown() override
    {
        LibScript::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Joins a bare file name onto the scratch directory; nothing is created, so the path can also
    // stand for a missing file.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Writes the bytes unchanged (binary mode, so no newline translation) and returns the full
    // path for loadAndRun.
    std::string writeFile(const std::string& name, const std::string& bytes) const
    {
        // The unnamed ofstream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before anything reads it.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // Loads the file and calls it; the rendered result, or "error: ..." from loading or running.
    std::string loadAndRun(const std::string& file)
    {
        // The stack height is recorded so a failed load can be checked to have left the stack as
        // it was.
        const SQInteger top = sq_gettop(v);
        // SQFalse keeps the loader from printing the error; the message is taken through popError
        // and prefixed, so callers can match either the whole text or just the "error: " prefix.
        if (SQ_FAILED(sqstd_loadfile(v, file.c_str(), SQFalse))) {
            EXPECT_EQ(sq_gettop(v), top) << "a failed load pushed something";
            return "error: " + popError();
        }
        // The root table is the only argument and becomes `this` for the loaded script.
        sq_pushroottable(v);
        // On failure sq_call has taken its argument but the closure is still on the stack, so
        // exactly one value is popped before the error is fetched.
        if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) {
            sq_pop(v, 1);
            return "error: " + popError();
        }
        std::string r = libtest::repr(v, -1);
        // On success the stack holds the closure and its result; both go, returning the stack to
        // the recorded height.
        sq_pop(v, 2);
        return r;
    }

    // Builds a UTF-16 file image from ASCII text: a byte-order mark, then each character widened
    // to two bytes with a zero high byte, in the chosen byte order.
    static std::string utf16(const std::string& ascii, bool bigEndian)
    {
        // FE FF marks big-endian and FF FE little-endian; the loader picks its decoding from these
        // first two bytes.
        std::string out = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
        for (char c : ascii) {
            if (bigEndian) {
                out += '\0';
                out += c;
            } else {
                out += c;
                out += '\0';
            }
        }
        return out;
    }

    // Set in SetUp and deleted in TearDown; every path() and writeFile() result lies under it.
    std::filesystem::path dir;
};

} // namespace

TEST_F(SqStdIo, LoadFileDetectsByteOrderMarks)
{
    const std::string src = "local a = 40; return a + 2;";
    EXPECT_EQ(loadAndRun(writeFile("plain.nut", src)), "i:42");
    // The three-byte UTF-8 mark is skipped and the rest is read as plain bytes.
    EXPECT_EQ(loadAndRun(writeFile("utf8.nut", "\xEF\xBB\xBF" + src)), "i:42");
    EXPECT_EQ(loadAndRun(writeFile("utf16le.nut", utf16(src, false))), "i:42");
    EXPECT_EQ(loadAndRun(writeFile("utf16be.nut", utf16(src, true))), "i:42");
    // an odd trailing byte of a UTF-16 file is dropped
    EXPECT_EQ(loadAndRun(writeFile("utf16odd.nut", utf16(src, false) + " ")), "i:42");
    // A big-endian file with one stray byte after the last full character still loads; that byte
    // is dropped, as in the little-endian case above.
    EXPECT_EQ(loadAndRun(writeFile("utf16oddbe.nut", utf16(src, true) + "\n")), "i:42");
    // a long UTF-16 file crosses the reader's buffer boundaries
    std::string longSrc = "local a = 0;\n";
    // Each of the 300 lines is 8 characters, so the UTF-16 image is over 4800 bytes and the
    // decoder has to carry state across several buffer refills; the result 300 shows no increment
    // was lost or doubled.
    for (int i = 0; i < 300; ++i) longSrc += "a += 1;\n";
    longSrc += "return a;";
    EXPECT_EQ(loadAndRun(writeFile("utf16long.nut", utf16(longSrc, false))), "i:300");
    // Same long source big-endian, with an odd trailing byte added on top of the buffer crossings.
    EXPECT_EQ(loadAndRun(writeFile("utf16longbe.nut", utf16(longSrc, true) + "x")), "i:300");

    // characters above 255 are no source characters
    std::string wide = utf16("return \"?\";", false);
    // Baseline: the unmodified narrow text loads and returns the question mark, so the failure
    // below comes only from the changed character.
    EXPECT_EQ(loadAndRun(writeFile("utf16narrow.nut", wide)), "s:?");
    // Offset 2 skips the mark and each character takes 2 bytes; in `return "?";` the question mark
    // is character 8, so its little-endian pair sits at bytes 18 and 19.
    wide[2 + 2 * 8] = '\x00';
    wide[2 + 2 * 8 + 1] = '\x01'; // U+0100 in place of the question mark
    // Only the "error: " prefix is checked, since the exact message for an out-of-range character
    // is left to the lexer.
    EXPECT_EQ(loadAndRun(writeFile("utf16wide.nut", wide)).rfind("error: ", 0), 0u);
    // The first two bytes start a UTF-8 mark but the third does not finish it, which is reported
    // as an unknown encoding rather than read as source.
    EXPECT_EQ(loadAndRun(writeFile("badmark.nut", "\xEF\xBBX" + src)), "error: Unrecognized encoding");
    // A file holding only two bytes of the three-byte mark fails while reading the third byte, so
    // the error is the generic io error.
    EXPECT_EQ(loadAndRun(writeFile("shortmark.nut", "\xEF\xBB")), "error: io error");
    // A one-byte file is too short for any mark and is read as plain source: the expression
    // statement `1` returns nothing, so the call yields null.
    EXPECT_EQ(loadAndRun(writeFile("one.nut", "1")), "null");
    EXPECT_EQ(loadAndRun(writeFile("empty.nut", "")), "null");
    // No file is written, so the open fails before anything is pushed.
    EXPECT_EQ(loadAndRun(path("missing.nut")), "error: cannot open the file");
    EXPECT_EQ(loadAndRun(writeFile("syntax.nut", "return +;")).rfind("error: ", 0), 0u);
}

TEST_F(SqStdIo, ClosureStreamsRoundTrip)
{
    const std::string src = "local t = { n = 6 }; function mul(a, b) { return a * b; } return mul(t.n, 7) + \"\";";
    // The compiled main closure stays on the stack; sqstd_writeclosuretofile serializes the
    // closure at the top.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), "stream.nut", SQFalse)));
    const std::string file = path("closure.cnut");
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_writeclosuretofile(v, file.c_str())));
    // Writing leaves the closure in place, so the caller must pop it.
    EXPECT_EQ(sq_gettop(v), 1); // the closure stays
    sq_pop(v, 1);
    // mul(6, 7) is 42 and adding "" turns it into a string, so "s:42" shows the nested function
    // and table survived the round trip as code, not a stored value.
    EXPECT_EQ(loadAndRun(file), "s:42");

    // a closure stream whose body is corrupt fails cleanly
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the first two bytes of the stream are checked; truncations below keep or cut into this
    // header.
    EXPECT_EQ(bytes.substr(0, 2), "\xFA\xFA");
    // Cuts right after the header, inside the early fields, at the middle and one byte short of
    // the end all have to come back as load errors, not crashes or partial closures.
    for (size_t cut : {size_t(2), size_t(10), bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_EQ(loadAndRun(writeFile("cut.cnut", bytes.substr(0, cut))).rfind("error: ", 0), 0u) << cut;
    }

    // and from scripts
    EXPECT_EQ(exec("writeclosuretofile(\"" + path("s.cnut") + "\", function() { return 5; }); return loadfile(\"" +
                   path("s.cnut") + "\")();"),
              "i:5");
    // The directory does not exist, so opening the output fails and the script sees the io error.
    EXPECT_EQ(eval("writeclosuretofile(\"" + path("nodir/x.cnut") + "\", function() {})"),
              "error: cannot open the file");
    // The closure captures the local x as an outer variable, and the writer refuses such closures.
    EXPECT_EQ(exec("local x = 1; return writeclosuretofile(\"" + path("o.cnut") + "\", function() { return x; });"),
              "error: a closure with free variables bound cannot be serialized");
}

TEST_F(SqStdIo, DoFile)
{
    const std::string file = writeFile("do.nut", "return this.k * 2;");
    // The stack is empty here, so there is no table for the file to run with as `this` and dofile
    // fails before opening the file.
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, file.c_str(), SQFalse, SQFalse)));
    EXPECT_EQ(popError(), "environment table expected");

    // A new table with k = 21 becomes the environment; dofile calls the file with the value on top
    // of the stack as `this`.
    sq_newtable(v);
    sq_pushstring(v, "k", -1);
    sq_pushinteger(v, 21);
    sq_newslot(v, -3, SQFalse);
    // With retval true dofile returns 1 and pushes the result, 21 * 2 = 42, above the environment
    // table.
    EXPECT_EQ(sqstd_dofile(v, file.c_str(), SQTrue, SQFalse), 1);
    EXPECT_EQ(libtest::repr(v, -1), "i:42");
    sq_pop(v, 1);
    EXPECT_EQ(sq_gettop(v), 1);
    // With retval false nothing is pushed, so the stack still holds only the table.
    EXPECT_EQ(sqstd_dofile(v, file.c_str(), SQFalse, SQFalse), 1);
    EXPECT_EQ(sq_gettop(v), 1);
    // Failed loads and failed runs leave the stack as it was, so the table is still the single
    // value after each.
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, path("missing.nut").c_str(), SQTrue, SQFalse)));
    EXPECT_EQ(popError(), "cannot open the file");
    EXPECT_EQ(sq_gettop(v), 1);
    const std::string failing = writeFile("fail.nut", "throw \"in file\";");
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, failing.c_str(), SQTrue, SQFalse)));
    EXPECT_EQ(popError(), "in file");
    EXPECT_EQ(sq_gettop(v), 1);
    sq_pop(v, 1);

    // From a script, dofile runs the file with the root table as `this`, where k was just set to
    // 4, giving 8.
    EXPECT_EQ(exec("k <- 4; return dofile(\"" + file + "\");"), "i:8");
}

TEST_F(SqStdIo, Blobs)
{
    // Traces: indexing stores one byte, so 0x1ff reads back as 255, and null and true index as 0
    // and 1; seek returns 0 on success and -1 on failure without moving, so a current offset that
    // would overflow from position 2 leaves tell() at 2; with 0x01020304 stored low byte first (04
    // 03 02 01), swap2 gives 03 04 01 02, read back as 0x02010403 = 33620995, and swap4 reverses
    // only whole 4-byte groups, so the fifth byte 9 is untouched; swap2(0xff1234) uses only the
    // low 16 bits, 0x3412 = 13330; castf2i(-1.0) is the bit pattern 0xBF800000 read as unsigned,
    // 3212836864.
    expectEvals({
        {"blob(4).len()", "i:4"},
        {"blob().len()", "i:0"},
        {"blob(-1)", "error: cannot create blob with negative size"},
        {"(function() { local b = blob(4); for (local i = 0; i < 8; i++) b.writen(i, 'b'); "
         "return [b.len(), b.seek(0, 'e'), b.tell(), b.eos()]; })()",
         "[i:8,i:0,i:8,i:1]"},
        {"(function() { local b = blob(4); b.resize(2); local l1 = b.len(); b.resize(10); return [l1, b.len()]; })()",
         "[i:2,i:2]"},
        {"blob(4).resize(-1)", "error: negative size"},
        {"(function() { local b = blob(2); b[0] = 0x1ff; b[1] = 7; return [b[0], b[1], b.len()]; })()",
         "[i:255,i:7,i:2]"},
        {"blob(2)[2]", "error: index out of range"},
        {"(function() { local b = blob(2); b[-1] = 1; })()", "error: index out of range"},
        {"(function() { local b = blob(2); b[1] = 5; return [b[null], b[true]]; })()", "[i:0,i:5]"},
        {"blob(2)[\"x\"]", "error: the index 'x' does not exist"},
        {"(function() { local b = blob(3); b[2] = 9; local s = []; foreach (i, x in b) s.append(i + \":\" + x); "
         "return s; })()",
         "[s:0:0,s:1:0,s:2:9]"},
        {"(function() { local b = blob(0); b.writen(-5, 'l'); b.writen(-6, 'i'); b.writen(-7, 's'); "
         "b.writen(65000, 'w'); b.writen(-8, 'c'); b.writen(200, 'b'); b.writen(1.5, 'f'); b.writen(2.25, 'd'); "
         "b.seek(0); return [b.readn('l'), b.readn('i'), b.readn('s'), b.readn('w'), b.readn('c'), b.readn('b'), "
         "b.readn('f'), b.readn('d')]; })()",
         "[i:-5,i:-6,i:-7,i:65000,i:-8,i:200,f:1.5,f:2.25]"},
        {"blob(1).readn('i')", "error: io error"},
        {"blob(4).readn('q')", "error: invalid format"},
        {"blob(4).writen(1, 'q')", "error: invalid format"},
        {"blob(4).seek(0, 'x')", "error: invalid origin"},
        {"blob(4).seek(5)", "i:-1"},
        {"blob(4).seek(-1, 'e')", "i:0"},
        {"blob(4).seek(1, 'e')", "i:-1"},
        // offsets that overflow the position are refused, not wrapped
        {"(function() { local b = blob(4); b.seek(2); return [b.seek(0x7fffffffffffffff, 'c'), b.tell()]; })()",
         "[i:-1,i:2]"},
        {"(function() { local b = blob(4); b.seek(2); return [b.seek(-0x8000000000000000, 'c'), b.tell()]; })()",
         "[i:-1,i:2]"},
        {"(function() { local b = blob(4); b.seek(2); return [b.seek(-2, 'c'), b.tell(), b.seek(4, 'c')]; })()",
         "[i:0,i:0,i:0]"},
        {"(function() { local b = blob(0); b.writen(0x01020304, 'i'); b.swap2(); b.seek(0); return b.readn('i'); })()",
         "i:33620995"},
        {"(function() { local b = blob(0); b.writen(0x01020304, 'i'); b.writen(9, 'b'); b.swap4(); b.seek(0); "
         "return [b.readn('i'), b.readn('b')]; })()",
         "[i:67305985,i:9]"},
        {"(function() { local b = blob(0); b.writen(0x41424344, 'i'); b.seek(1); local c = b.readblob(2); "
         "return [c.len(), c[0], c[1], typeof c]; })()",
         "[i:2,i:67,i:66,s:blob]"},
        {"(function() { local b = blob(2); b.seek(0, 'e'); return b.readblob(1); })()", "error: no data left to read"},
        {"blob(2).readblob(-1)", "error: negative size"},
        {"(function() { local b = blob(2); b[0] = 3; local c = clone b; c[0] = 4; return [b[0], c[0], c.len()]; })()",
         "[i:3,i:4,i:2]"},
        {"(function() { local b = blob(3); b[0] = 1; b[2] = 3; b.seek(3); local n = b.writeblob(b); "
         "return [n, b.len(), b[3], b[5]]; })()",
         "[i:3,i:6,i:1,i:3]"},
        {"blob(1).writeblob(5)", "error: parameter 1 has an invalid type 'integer' ; expected: 'instance'"},
        {"blob(1).writeblob(regexp(\"a\"))", "error: invalid parameter"},
        {"blob.instance().resize(1)", "error: the blob is invalid"},
        {"blob.instance().len()", "error: the stream is invalid"},
        {"stream.instance().len()", "error: the stream is invalid"},
        {"blob(1).flush()", "i:1"},
        {"casti2f(0x3fc00000)", "f:1.5"},
        {"castf2i(1.5)", "i:1069547520"},
        {"castf2i(-1.0)", "i:3212836864"},
        {"swap2(0x1234)", "i:13330"},
        {"swap2(0xff1234)", "i:13330"},
        {"swap4(0x12345678)", "i:2018915346"},
        {"swapfloat(swapfloat(1.5))", "f:1.5"},
    });
}

TEST_F(SqStdIo, Files)
{
    // The first entry writes this file and the later entries read it, so their order inside the
    // list matters.
    const std::string file = path("data.bin");
    // Writing a 4-byte integer and one byte gives length 5; readblob(100) returns only the 5 bytes
    // that exist, and after close the instance reports an invalid stream instead of touching the
    // closed handle.
    expectEvals({
        {"(function() { local f = file(\"" + file + "\", \"wb\"); f.writen(1234, 'i'); f.writen(7, 'b'); "
         "local t = typeof f; f.close(); return t; })()",
         "s:file"},
        {"(function() { local f = file(\"" + file + "\", \"rb\"); local r = [f.len(), f.readn('i'), f.readn('b'), "
         "f.eos()]; f.close(); return r; })()",
         "[i:5,i:1234,i:7,i:1]"},
        {"(function() { local f = file(\"" + file + "\", \"rb\"); local b = f.readblob(100); return b.len(); })()",
         "i:5"},
        {"(function() { local f = file(\"" + file + "\", \"rb\"); f.close(); return f.len(); })()",
         "error: the stream is invalid"},
        {"file(\"" + path("nodir/x") + "\", \"rb\")", "error: cannot open file"},
        {"file(1, 2)", "error: wrong parameter"},
        {"clone file(\"" + file + "\", \"rb\")", "error: this object cannot be cloned"},
        {"typeof stdout", "s:file"},
    });
}

// A library constructor called on another object (`constructor.call(other, ...)`) or a second time
// must neither hand one class's native object to another class's methods nor lose the object that
// the instance held (the sanitizer build catches both).
TEST_F(SqStdIo, ConstructorsKeepToInstancesOfTheirOwnClass)
{
    // The file holds the four bytes "abcd", so a file instance opened on it has length 4.
    const std::string file = path("data.bin");
    std::ofstream(file, std::ios::binary) << "abcd";
    const std::string open = "\"" + file + "\", \"rb\"";
    // Each library constructor refuses an instance of another class; the follow-up checks show the
    // target still works afterwards: writen(7, 'i') writes 4 bytes at position 0 of the 4-byte
    // blob, so its length stays 4, and the regexp still matches.
    expectEvals({
        {"regexp.constructor.call(blob(4), \"a\")", "error: cannot create regexp"},
        {"regexp.constructor.call(blob.instance(), \"a\")", "error: cannot create regexp"},
        {"regexp.constructor.call(file(" + open + "), \"a\")", "error: cannot create regexp"},
        {"(function() { local b = blob(4); try { regexp.constructor.call(b, \"a\"); } catch (e) {} "
         "b.writen(7, 'i'); return b.len(); })()",
         "i:4"},
        {"blob.constructor.call(regexp(\"a\"), 4)", "error: cannot create blob"},
        {"(function() { local r = regexp(\"a\"); try { blob.constructor.call(r, 4); } catch (e) {} "
         "return r.match(\"a\"); })()",
         "b:true"},
        {"blob.constructor.call(file(" + open + "), 4)", "error: cannot create blob"},
        {"file.constructor.call(blob(4), " + open + ")", "error: cannot create file"},
        {"file.constructor.call(regexp(\"a\"), " + open + ")", "error: cannot create file"},
        // constructing a second time replaces what the instance held
        {"(function() { local b = blob(4); b.constructor(8); return b.len(); })()", "i:8"},
        {"(function() { local f = file(" + open + "); f.constructor(" + open + "); return f.len(); })()", "i:4"},
    });
}

TEST_F(SqStdIo, HostBlobAndFileFunctions)
{
    // The root table is pushed first so the blob instance lands above it; both are popped at the
    // end.
    sq_pushroottable(v);
    // Returns the blob's byte buffer and leaves the new instance on top of the stack.
    SQUserPointer p = sqstd_createblob(v, 4);
    ASSERT_NE(p, nullptr);
    // Bytes written through the raw pointer belong to the instance on the stack; sqstd_getblob
    // below hands back the same pointer.
    std::memcpy(p, "abcd", 4);
    EXPECT_EQ(sqstd_getblobsize(v, -1), 4);
    SQUserPointer q = nullptr;
    EXPECT_EQ(sqstd_getblob(v, -1, &q), SQ_OK);
    EXPECT_EQ(q, p);
    EXPECT_EQ(libtest::repr(v, -1), "instance");
    sq_pop(v, 1);
    sq_pushinteger(v, 1);
    // An integer is not a blob: the size query returns -1 and getblob fails rather than returning
    // a pointer.
    EXPECT_EQ(sqstd_getblobsize(v, -1), -1);
    EXPECT_TRUE(SQ_FAILED(sqstd_getblob(v, -1, &q)));
    SQFILE got = nullptr;
    // getfile on a non-file sets an error, which popError takes so it does not leak into the next
    // check.
    EXPECT_TRUE(SQ_FAILED(sqstd_getfile(v, -1, &got)));
    EXPECT_EQ(popError(), "not a file");
    sq_pop(v, 1);

    // tmpfile gives an open handle that is deleted when closed.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // SQTrue hands ownership of the handle to the new instance, so the test does not fclose it
    // itself.
    EXPECT_EQ(sqstd_createfile(v, f, SQTrue), SQ_OK);
    EXPECT_EQ(sqstd_getfile(v, -1, &got), SQ_OK);
    EXPECT_EQ(got, static_cast<SQFILE>(f));
    // Popping drops the last reference to the file instance, and the instance closes the owned
    // handle.
    sq_pop(v, 2); // the file instance (which closes the owned handle) and the root table
}

// Uses a bare VM instead of the fixture so that only the io library is registered and the blob
// class is absent.
TEST(SqStdIoWithoutBlobLib, ReadBlobNeedsTheBlobClass)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_pushroottable(v);
    // Without the blob class createblob returns null and pushes nothing, so the root table is
    // still the only value.
    EXPECT_EQ(sqstd_createblob(v, 4), nullptr);
    EXPECT_EQ(sq_gettop(v), 1);
    // The io library is registered into the root table still on the stack, and the table is then
    // popped.
    sqstd_register_iolib(v);
    sq_pop(v, 1);
    const std::string file = (std::filesystem::temp_directory_path() / "brelk-sqstdio-noblob.bin").string();
    std::ofstream(file, std::ios::binary) << "abcd";
    // Opening the file works, but readblob needs to build a blob instance and so fails with the
    // class missing.
    const std::string src = "return file(\"" + file + "\", \"rb\").readblob(2);";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), "t", SQFalse)));
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse)));
    // The error is pushed so repr can read it; settop(0) then clears it together with the closure
    // before closing the VM.
    sq_getlasterror(v);
    EXPECT_EQ(libtest::repr(v, -1), "s:cannot create blob");
    sq_settop(v, 0);
    sq_close(v);
    // The file sits in the shared temp directory rather than a fixture directory, so the test
    // deletes it itself.
    std::remove(file.c_str());
}
