#ifndef PLATFORM_H
#define PLATFORM_H

#include <QString>

#include <cstdio>

// The few operating-system calls Qt has no portable form for, each with a plain fallback.

// True when the file descriptor is a terminal; false where that cannot be told.
bool isTerminal(int fd);

// From now on an interrupt (Ctrl-C) or a termination request only raises a flag, so that a
// merge can stop between two pieces and discard its temporary file.
void catchInterrupts();
bool interruptRequested();

// Writes to a pipe whose reader has gone fail with an error instead of ending the process.
void ignoreBrokenPipes();

// True when fd is a pipe or FIFO whose reader has gone; false where that cannot be told. On
// Windows, where a pipe's write end cannot be asked, it is asked after a write to fd failed,
// and a pipe is then taken for one whose reader has gone.
bool isBrokenPipe(int fd);

// Ends the process as a writer into a pipe whose reader has gone ends, killed by SIGPIPE, so
// that a shell's pipeline sees it as it sees cat. Where there is no such signal (Windows), or
// it does not end the process, returns the status to exit with instead: 1, or 128 + SIGPIPE.
int endAsBrokenPipe();

// What copyInKernel returns instead of a byte count.
constexpr qint64 KernelCopyUnsupported = -1; // not for these files: the caller moves the bytes
constexpr qint64 KernelCopyFailed = -2; // the copy failed; errno says why

// Copies up to length bytes from fd in to fd out, from and to their current offsets, inside the
// kernel. Returns the bytes copied (0 at the end of in), KernelCopyUnsupported where the kernel
// cannot do it for these files (across filesystems, on an old kernel) or KernelCopyFailed.
qint64 copyInKernel(int in, int out, qint64 length);

// What openForReading returns where the system has no such call: the caller opens through Qt.
constexpr int NoDescriptors = -2;

// Opens path for reading, repeating an interrupted open; -1, with errno set, when it cannot be.
int openForReading(const QString &path);

// Closes fd once. After a close interrupted by a signal the descriptor is gone on Linux, so a
// second close could take one that another thread has just opened.
void closeOnce(int fd);

// Writes length bytes at offset of fd, from several threads at once if need be, repeating a
// short or interrupted write. False, with errno set, when the file refuses them.
bool writeAt(int fd, const char *data, qint64 length, qint64 offset);

// True when fd is a regular file on a disk: not a pipe, console, device or socket.
bool isRegularFile(int fd);

// Asks the kernel to start writing the file's dirty pages to the disk now, without waiting, so
// that a later sync has less left to wait for. Does nothing where there is no such call.
void startWriteback(int fd);

// Writes the file's data to the disk before it counts (fdatasync), after Qt has flushed its own
// buffer. False, with errno set, when the disk refuses it; true where there is no such call.
bool syncToDisk(int fd);

// Writes the entries of directory to the disk (fsync on the directory), so that a file renamed
// into it keeps its new name after a power cut. False, with errno set, when it cannot be opened
// or the disk refuses it; true where there is no such call.
bool syncDirectory(const QString &directory);

// Renames from over to in one step, replacing what is there (POSIX rename; on Windows a
// write-through move, retried for a moment while another program holds either file). False,
// with errno set, where that is not possible, for example across filesystems.
bool renameOver(const QString &from, const QString &to);

// True when both paths name the same existing file, however each is spelled: the same device
// and inode, or on Windows the same volume and file index.
bool isSameFile(const QString &first, const QString &second);

// The form of an absolute Windows path (C:\..., \\server\share\...) that Win32 calls take
// beyond 260 characters: \\?\C:\... or \\?\UNC\server\share\...; any other text unchanged.
QString extendedLengthPath(const QString &windowsPath);

// When the file name of path (after its last '/' or '\\') is one Windows keeps for a device
// in every folder (NUL, CON, PRN, AUX, COM1..COM9 or LPT1..LPT9, in any case, with or without an
// extension), the device's own path, "\\.\NUL"; else empty. Told from the text alone, on
// every system.
QString windowsDevicePath(const QString &path);

// The path that opens the device path names by a name the system keeps in every folder (NUL on
// Windows), which no lookup of a file finds; empty for any other path, and where the system has
// no such names.
QString reservedDevicePath(const QString &path);

// The line end of the system's text files: CR LF on Windows, LF elsewhere.
QString textLineEnd();

// The system's words for an errno from these functions (and, on Windows, for the system error
// codes they carry above the C runtime's values).
QString errorText(int error);

// Makes standard input, output and error binary where the C runtime would translate line ends.
void useBinaryStandardStreams();

// Writes UTF-8 text to stream as wide characters when stream is a Windows console, which would
// garble UTF-8 in its code page. False, writing nothing, when stream is anything else.
bool writeToConsole(FILE *stream, const QByteArray &utf8);

#endif
