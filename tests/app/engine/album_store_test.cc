// The store's bounds: albums whose pictures are mapped from files go, least recently used first,
// once those files pass their own bound; the albums the caller keeps stay whatever they hold.

#include "app/engine/album_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

TEST(AlbumStoreTest, MappedPicturesHaveABoundOfTheirOwn) {
  testing::ScopedTempDir temp;
  const std::string path = temp.path() + "/picture";
  std::ofstream(path, std::ios::binary) << std::string(1000, 'p');
  AlbumStore store(16, 1u << 20, 2500);
  for (const char* id : {"1", "2", "3", "4"}) {
    StoredAlbum& album = store.Obtain(Text(id));
    StoredBox* const boxes = &*album.boxes.begin();
    boxes[0].bytes = HeldData::MapFile(path, 1000);
    ASSERT_TRUE(boxes[0].bytes);
    boxes[1].bytes = HeldData::InMemory(std::string(5000, 'm'));
  }
  EXPECT_EQ(store.MappedBytes(), 4000u);
  EXPECT_EQ(store.HeldBytes(), 20000u);  // mapped bytes take no memory

  // "1" is kept though it is the least recently used; "2" goes, then "3".
  store.Trim({Text("1")});
  EXPECT_TRUE(store.Find(Text("1")));
  EXPECT_FALSE(store.Find(Text("2")));
  EXPECT_FALSE(store.Find(Text("3")));
  EXPECT_TRUE(store.Find(Text("4")));
  EXPECT_EQ(store.MappedBytes(), 2000u);
}

}  // namespace
}  // namespace gallery
