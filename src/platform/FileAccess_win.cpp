/*
 * Windows versions of the file permission calls, built on one access list that grants the current
 * user full access. ownerOnlyAcl reads the user's SID from the process token and builds that list;
 * restrictToOwner applies it to an existing file, and createOwnerOnly gives it to a new file at
 * creation. On failure, the system's text for GetLastError goes into reason when one is given.
 */
#include "platform/FileAccess.h"
#include "platform/SystemText_win.h"

#include <windows.h>

#include <aclapi.h>

#include <QByteArray>

#include <string>

namespace {

void tell(QString* reason) {
    if (reason)
        *reason = systemErrorText(GetLastError());
}

// An access list with one entry, full access for the current user; the
// caller frees it with LocalFree. Null when the user cannot be found.
PACL ownerOnlyAcl() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD size = 0;
    // This first call only reports the size the user record needs, so its failure is expected.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(static_cast<int>(size), 0);
    auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
    const bool gotUser = GetTokenInformation(token, TokenUser, user, size, &size);
    CloseHandle(token);
    if (!gotUser)
        return nullptr;

    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // The SID points into buffer, which lives until this function returns; SetEntriesInAclW copies
    // it into the new list.
    access.Trustee.ptstrName = static_cast<LPWSTR>(user->User.Sid);
    PACL acl = nullptr;
    if (SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS)
        return nullptr;
    return acl;
}

} // namespace

namespace FileAccess {
// Replaces the file's access list with one entry: full access for the current
// user, without inheriting the folder's entries.
bool restrictToOwner(const QString& path) {
    PACL acl = ownerOnlyAcl();
    if (!acl)
        return false;
    std::wstring wide = path.toStdWString();
    // PROTECTED_DACL_SECURITY_INFORMATION stops the folder's inheritable entries from being added
    // back to the file.
    const DWORD rc = SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    return rc == ERROR_SUCCESS;
}

bool createOwnerOnly(const QString& path, QString* reason) {
    PACL acl = ownerOnlyAcl();
    if (!acl) {
        tell(reason);
        return false;
    }
    // The file is born with the owner-only list, protected from the folder's.
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = &descriptor;
    const std::wstring wide = path.toStdWString();
    // CREATE_NEW fails when the file exists, and share mode 0 keeps others from opening it until
    // the handle is closed.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    // The error is saved before LocalFree, which may overwrite it, and is restored for tell.
    const DWORD code = GetLastError();
    LocalFree(acl);
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(code);
        tell(reason);
        return false;
    }
    CloseHandle(file);
    return true;
}

bool replaceFile(const QString& from, const QString& to, QString* reason) {
    const std::wstring source = from.toStdWString();
    const std::wstring target = to.toStdWString();
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move is flushed to disk.
    if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        tell(reason);
        return false;
    }
    return true;
}
} // namespace FileAccess
