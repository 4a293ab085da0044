<path d="M 50 26 A 24 24 0 1 1 27 56" fill="none" stroke="#4a2c12" stroke-width="16"/>
<path d="M 50 26 A 24 24 0 1 1 27 56" fill="none" stroke="#ffffff" stroke-width="8"/>
<path d="M 56 13 L 38 26 L 56 39 Z" fill="#ffffff"/>
