// Program entry of the game. For now it only runs the engine's empty frame loop.
int main()
{
    return 0;
}
