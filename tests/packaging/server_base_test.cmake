# The server addresses a release may be built for, and the names its files then carry.
#   cmake -P server_base_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ServerBase.cmake)

# address | expected: "tag=<file name tag>" or "refused=<words the reason must contain>"
set(cases
  "http://127.0.0.1|tag="
  "http://127.0.0.1:8080|tag=127.0.0.1-8080"
  "https://localhost:8443|tag=localhost-8443"
  "https://Odds.Example.com|tag=odds.example.com"
  "http://a-1.b2.c|tag=a-1.b2.c"
  "http://x:65535|tag=x-65535"
  "ftp://x|refused=http:// or https://"
  "HTTP://x|refused=http:// or https://"
  "127.0.0.1|refused=http:// or https://"
  "https://odds.example.com/feed|refused=no path"
  "http://x/|refused=trailing slash"
  "http://x?a=1|refused=no path"
  "http://x#top|refused=no path"
  "http://user:pw@x|refused=user name"
  "http://[::1]:80|refused=IPv6"
  "http://|refused=host name"
  "http://:8080|refused=host name"
  "http://-x.com|refused=host name"
  "http://x-.com|refused=host name"
  "http://a..b|refused=host name"
  "http://a_b|refused=host name"
  "http://x.com.|refused=host name"
  "http://x:|refused=bad port"
  "http://x:0|refused=bad port"
  "http://x:65536|refused=bad port"
  "http://x:08|refused=bad port"
  "http://x:8a|refused=bad port"
  "http://x:1:2|refused=bad port"
  "http://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com|refused=63")

set(failures "")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar REVERSE)
  string(SUBSTRING "${case}" 0 ${bar} address)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${case}" ${after} -1 expected)
  corvanta_check_server_base("${address}" error tag)
  if(expected MATCHES "^tag=(.*)$")
    set(want "${CMAKE_MATCH_1}")
    if(error OR NOT "${tag}" STREQUAL "${want}")
      string(APPEND failures "\n  ${address}: expected tag '${want}', got tag '${tag}' error '${error}'")
    endif()
  elseif(expected MATCHES "^refused=(.*)$")
    set(words "${CMAKE_MATCH_1}")
    string(FIND "${error}" "${words}" at_words)
    string(FIND "${error}" "'${address}'" at_address)
    if(at_words EQUAL -1 OR at_address EQUAL -1)
      string(APPEND failures "\n  ${address}: expected a refusal naming it and saying '${words}', got '${error}'")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "server addresses:${failures}")
endif()
list(LENGTH cases count)
message(STATUS "server addresses: ${count} cases")
