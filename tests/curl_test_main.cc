// The main of the test binaries that fetch over loopback: the process's libcurl share and
// connection pool are made before any test starts a server or a worker thread.

#include <gtest/gtest.h>

#include "web/curl_share.h"

int main(int argc, char** argv) {
  gallery::InitCurlShare();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
