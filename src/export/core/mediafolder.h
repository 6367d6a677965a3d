#pragma once

#include "platform/base/folderitem.h"

// The folder "media" beside the page, which receives everything of an export but the page.
namespace exporter {

// The folder as a reference, whether or not it exists; null for a null page.
platform::FolderItem mediaFolderOf(const platform::FolderItem &page);

// The same folder, made when missing; one that exists keeps what it holds.
platform::FolderItem ensureMediaFolder(const platform::FolderItem &page);

} // namespace exporter
