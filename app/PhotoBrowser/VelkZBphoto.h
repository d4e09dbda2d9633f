#pragma once

#include <string>

namespace talvex {

// One picture of the full-screen browser: its id, its full-size address and where the list shows it.
// Plain data, so lists can build their photos on a background queue.
class VelkZBphoto {
  public:
    // The full-size address is the download prefix, the id, "&" and the client query tail.
    explicit VelkZBphoto(std::string pID);

    const std::string& pID() const { return pID_; }
    const std::string& root_site() const { return root_site_; }
    const std::string& photoURL() const { return photoURL_; }
    bool isHeader() const { return isHeader_; }
    void setIsHeader(bool isHeader) { isHeader_ = isHeader; }
    int photoSection() const { return photoSection_; }
    void setPhotoSection(int section) { photoSection_ = section; }
    int photoRow() const { return photoRow_; }
    void setPhotoRow(int row) { photoRow_ = row; }

  private:
    std::string pID_;
    std::string root_site_;
    std::string photoURL_;
    bool isHeader_ = false;
    int photoSection_ = -1;
    int photoRow_ = -1;
};

}  // namespace talvex
