#ifndef LOCKEDFOLDER_H
#define LOCKEDFOLDER_H

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#include <aclapi.h>
#endif

namespace TestSupport {

#ifdef Q_OS_WIN
// Adds an entry to folder's access list that denies everyone the making of files and folders.
inline void denyNewEntries(const QString &folder)
{
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof everyone;
    if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size))
        return;
    EXPLICIT_ACCESSW deny = {};
    deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    deny.grfAccessMode = DENY_ACCESS;
    deny.grfInheritance = NO_INHERITANCE;
    deny.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    deny.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    deny.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
    std::wstring name = QDir::toNativeSeparators(folder).toStdWString();
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &current, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return;
    PACL denying = nullptr;
    if (SetEntriesInAclW(1, &deny, current, &denying) == ERROR_SUCCESS)
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, denying, nullptr);
    LocalFree(denying);
    LocalFree(descriptor);
}
#endif

// True when a file can be made in folder; it is removed again.
inline bool takesNewFiles(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

// Makes the empty folder refuse new files, as Program Files or /usr/bin do for a user, and
// tries it. Returns null when it refuses them now, else why the system would not let the test do
// so (for QSKIP). The folder stays removable.
inline const char *refuseNewFiles(const QString &folder)
{
#ifdef Q_OS_WIN
    denyNewEntries(folder);
    return takesNewFiles(folder) ? "Wine keeps no NTFS permissions: a folder that denies new files "
                                   "still takes them"
                                 : nullptr;
#else
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
    QFile::setPermissions(folder, readOnly);
    if (!takesNewFiles(folder))
        return nullptr;
    // Root makes files whatever the bits say, but not in /proc/self: the folder becomes a link to it.
    QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
    if (!QDir().rmdir(folder) || !QFile::link(QStringLiteral("/proc/self"), folder))
        return "the folder could not be made a link to /proc/self";
    return takesNewFiles(folder) ? "even /proc/self takes new files here" : nullptr;
#endif
}

} // namespace TestSupport

#endif
