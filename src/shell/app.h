#pragma once

class App {
public:
    static int exec(int argc, char* argv[]);
};
