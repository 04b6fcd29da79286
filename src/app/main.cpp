#include <cstdio>

int main() {
    std::puts("eracrowd");
    return 0;
}
